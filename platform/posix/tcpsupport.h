// TCP client of the run-time layer: synchronous connect, write and close, with
// a conversation event callback. A conversation belongs to the thread that
// opened it; threads that talk to controllers at once share nothing here.
#pragma once

#include <vector>

// Events delivered to a conversation's callback.
constexpr int TCP_DISCONNECT = 2; // the peer ended the conversation
constexpr int TCP_DATAREADY = 3;  // data arrived (never read by this system)

// Error codes returned by the TCP operations (all negative); tcp_errorlookup
// turns each into its operator text.
enum TcpLibError {
    kTCP_UnableToRegisterService = -1,
    kTCP_UnableToEstablishConnection = -2,
    kTCP_ExistingServer = -3,
    kTCP_FailedToConnect = -4,
    kTCP_ServerNotRegistered = -5,
    kTCP_TooManyConnections = -6,
    kTCP_ReadFailed = -7,
    kTCP_WriteFailed = -8,
    kTCP_InvalidParameter = -9,
    kTCP_OutOfMemory = -10,
    kTCP_TimeOutErr = -11,
    kTCP_NoConnectionEstablished = -12,
    kTCP_GeneralIOErr = -13,
    kTCP_ConnectionClosed = -14,
    kTCP_UnableToLoadWinsockDLL = -15,
    kTCP_IncorrectWinsockDLLVersion = -16,
    kTCP_NetworkSubsysNotReady = -17,
    kTCP_ConnectionsStillOpen = -18,
    kTCP_DisconnectPending = -19,
    kTCP_InfoNotAvailable = -20,
    kTCP_HostAddressNotFound = -21,
};

using tcpFuncPtr = int (*)(unsigned int handle, int xType, int errCode, void *callbackData);

// Connects to host:port within timeOut milliseconds. 0 or above: the
// conversation is open and *conversationHandle names it. Negative: an error
// code above; *conversationHandle is left as the caller set it.
int ConnectToTCPServer(unsigned int *conversationHandle, unsigned int portNumber,
                       const char *serverHostName, tcpFuncPtr callback, void *callbackData,
                       unsigned int timeOut);

// Writes dataSize bytes. Returns the number of bytes written, or a negative
// error code. timeOut is in milliseconds; 0 means the layer's default bound
// (see tcpsupport.cpp), never an unbounded wait.
int ClientTCPWrite(unsigned int conversationHandle, const void *dataPointer, unsigned int dataSize,
                   unsigned int timeOut);

// Ends our sending side and waits, at most a second, for the controller to
// confirm what was written: 0 when it took every byte, a negative error code
// when it reset the conversation or acknowledged nothing in time (an unknown
// or already closed handle included). The conversation is gone either way.
// What counts as taking every byte is the conversation's ending, below.
int DisconnectFromTCPServer(unsigned int conversationHandle);

// How a controller ends its conversations, which decides what the close
// counts as delivered. Nothing on the wire tells a controller that read every
// byte from one whose TCP stack only acknowledged them, so its operator says.
enum class TcpEnding {
    // Its own close; or, for a controller that keeps the conversation open,
    // every byte acknowledged and no reset within a short grace.
    Acknowledged,
    // Only its own close within the close limit: a reset fails (-14), and so
    // does no close by the limit (-11).
    Close,
    // It ends every conversation with a reset: one that comes once every byte
    // was acknowledged is a delivery, one before that a failure.
    Reset,
};
// Sets the ending of an open conversation (Acknowledged until then). False
// for a handle that names no open conversation.
bool tcpSetConversationEnding(unsigned int conversationHandle, TcpEnding ending);

// How a close came to its result, for telling an operator what the
// controller did.
enum class TcpCloseWay {
    None,             // no close confirmed anything (a failure before, or none yet)
    ControllerClosed, // the controller ended the conversation with every byte acknowledged
    // Every byte acknowledged; the controller neither closed nor reset before
    // the close answered (a delivery, but for a controller that must close).
    Acknowledged,
    ResetAfterAll, // the controller reset once every byte was acknowledged
};
// The thread's last close: how it ended, under which ending of the
// controller's. Forgotten by tcpForgetFailure().
struct TcpLastClose {
    TcpCloseWay way = TcpCloseWay::None;
    TcpEnding ending = TcpEnding::Acknowledged;
};
TcpLastClose tcpLastClose();

// For an event loop that delivers the conversation events: the descriptors
// to watch for reading, and the call to make when one is readable. Nothing
// here is needed by a program without an event loop; callbacks then simply
// never run.
struct TcpWatch {
    unsigned int handle;
    int descriptor;
};
std::vector<TcpWatch> tcpWatchedConversations();
// Reads and drops what the controller sent, notices its hang-up or reset, and
// calls the conversation's callback (TCP_DATAREADY, then TCP_DISCONNECT). A
// conversation whose hang-up was announced is no longer watched.
void tcpServiceConversation(unsigned int handle);
// Called, from inside the calls above and below, whenever the list of watched
// conversations changes; always before a watched descriptor is closed. It
// may list the watched conversations but call nothing else of this layer.
// Null removes it.
using TcpWatchListener = void (*)(void *context);
void setTcpWatchListener(TcpWatchListener listener, void *context);

// What the operating system said about a failed conversation, beyond the
// layer's codes: the kind of failure, the errno behind it, the limit that
// passed and how far the controller got. Kept per thread, for the first
// failure since tcpForgetFailure() (later steps of a failed conversation only
// fail in its wake).
enum class TcpFailureKind {
    None,
    BadTarget,    // no host text, or a port outside 1..65535
    HostNotFound, // the name is unknown, or no name server answers
    Refused,      // nothing listens at the port
    TimedOut,     // a limit passed: lookup, handshake, write or close
    NotClosed,    // every byte acknowledged, but no close came by the close limit
    Reset,        // the controller reset the conversation
    Closed,       // the controller hung up before taking every byte
    Unreachable,  // no route to the host or its network
    NoResources,  // out of sockets, buffers or memory
    Other,
};
struct TcpFailure {
    TcpFailureKind kind = TcpFailureKind::None;
    int code = 0;                 // the layer's code the step returned
    int osError = 0;              // errno behind it; 0 when there was none
    bool connected = false;       // after the handshake (write or close)
    bool hostUnreachable = false; // Unreachable: the host (not the network)
    unsigned int limitMs = 0;     // TimedOut: the limit that passed
    // Bytes of ours the controller's TCP acknowledged before the failure;
    // -1 when the system would not say (or no connection was made).
    long long acknowledged = -1;
};
void tcpForgetFailure();
TcpFailure tcpFirstFailure();
