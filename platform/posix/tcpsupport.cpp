// TCP client of the run-time layer on QTcpSocket. Every call is synchronous and
// runs on the program's one thread; each wait carries a time limit.
//
// What a caller gets back, by cause:
//
// | Cause                                                  | Connect | Write | Close |
// |--------------------------------------------------------|---------|-------|-------|
// | null handle pointer, null or empty host text           |   -9    |       |       |
// | port 0 or above 65535 (never truncated to another)     |   -9    |       |       |
// | null data with a non-zero size, size above INT_MAX     |         |   -9  |       |
// | handle not open (0, never issued, already closed)      |         |  -12  |  -12  |
// | host name unknown, or no name server answers           |  -21    |       |       |
// | resolver out of memory, or no thread for it            |  -10    |       |       |
// | connection refused (nothing listens at the port)       |   -2    |       |       |
// | network or host unreachable (NetworkError)             |   -2    |   -8  |       |
// | limit passed: lookup, handshake, write                 |  -11    |  -11  |       |
// | peer closed or reset the connection                    |  -14    |  -14  |       |
// | write on a conversation that has already ended         |         |  -14  |       |
// | out of sockets or buffers (SocketResourceError)        |   -6    |  -10  |       |
// | pending bytes not delivered within the close limit     |         |       |  -11  |
// | any other socket error                                 |   -4    |   -8  |       |
//
// A write of zero bytes on an open conversation returns 0 and does not touch
// the socket. A write that passes its limit after part of the command went
// out resets the conversation (see cutShort); later writes on it give -14.
//
// Handles start at 1 and 0 is never issued, so the 0 that a failed connect
// leaves in the caller's variable makes the following write and close fail.
//
// Events: when the controller ends the conversation (seen by the event loop,
// or by a write), TCP_DISCONNECT is queued to the event loop; data that
// arrives is dropped (this layer offers no read) and TCP_DATAREADY is queued.
// Callbacks are never called from inside one of the calls below, so a
// callback that closes the conversation never pulls a socket from under them.
#include "platform/posix/tcpsupport.h"

#include "platform/posix/host_lookup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QPointer>
#include <QSignalBlocker>
#include <QTcpSocket>
#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <sys/socket.h>

namespace {

// Limit of a connect whose timeout argument is 0.
constexpr unsigned int kDefaultConnectTimeoutMs = 5000;
// Limit of a write whose timeout argument is 0: the write never waits longer
// for the kernel to take the bytes.
constexpr unsigned int kDefaultWriteTimeoutMs = 5000;
// Limit for handing the last bytes over when a conversation is closed.
constexpr int kCloseTimeoutMs = 1000;
// Highest TCP port number.
constexpr unsigned int kMaxPort = 65535;
// Reads without waiting before a write or close, to see a hang-up queued
// behind data the controller sent.
constexpr int kProbeRounds = 4;

// Socket errors in this layer's codes: one column for a connect, one for a
// write. Causes not listed give kTCP_FailedToConnect / kTCP_WriteFailed.
struct SocketErrorCodes {
    QAbstractSocket::SocketError cause;
    int onConnect;
    int onWrite;
};
constexpr SocketErrorCodes kSocketErrorCodes[] = {
    {QAbstractSocket::ConnectionRefusedError, kTCP_UnableToEstablishConnection,
     kTCP_ConnectionClosed},
    {QAbstractSocket::NetworkError, kTCP_UnableToEstablishConnection, kTCP_WriteFailed},
    {QAbstractSocket::HostNotFoundError, kTCP_HostAddressNotFound, kTCP_HostAddressNotFound},
    {QAbstractSocket::SocketTimeoutError, kTCP_TimeOutErr, kTCP_TimeOutErr},
    {QAbstractSocket::RemoteHostClosedError, kTCP_ConnectionClosed, kTCP_ConnectionClosed},
    {QAbstractSocket::SocketResourceError, kTCP_TooManyConnections, kTCP_OutOfMemory},
};

int codeForConnect(QAbstractSocket::SocketError cause) {
    for (const SocketErrorCodes &entry : kSocketErrorCodes)
        if (entry.cause == cause)
            return entry.onConnect;
    return kTCP_FailedToConnect;
}

int codeForWrite(QAbstractSocket::SocketError cause) {
    for (const SocketErrorCodes &entry : kSocketErrorCodes)
        if (entry.cause == cause)
            return entry.onWrite;
    return kTCP_WriteFailed;
}

struct Conversation {
    std::unique_ptr<QTcpSocket> socket;
    // Context of the signal connections; declared after the socket so that it
    // goes first and no signal of a dying socket reaches the table.
    std::unique_ptr<QObject> listener;
    tcpFuncPtr callback = nullptr;
    void *callbackData = nullptr;
    bool dataNoticeQueued = false;
};

using ConversationTable = std::map<unsigned int, Conversation>;

ConversationTable &conversations() {
    static ConversationTable table;
    return table;
}

Conversation *findConversation(unsigned int handle) {
    const auto found = conversations().find(handle);
    return found == conversations().end() ? nullptr : &found->second;
}

// Sockets must go before the application object does, not at static
// destruction.
bool cleanupRegistered = false;

void closeAllConversations() {
    conversations().clear();
    cleanupRegistered = false;
}

void registerCleanup() {
    if (cleanupRegistered || !QCoreApplication::instance())
        return;
    qAddPostRoutine(closeAllConversations);
    cleanupRegistered = true;
}

unsigned int issueHandle() {
    static unsigned int next = 1;
    while (next == 0 || conversations().count(next) != 0)
        ++next;
    return next++;
}

int remainingMs(const QDeadlineTimer &deadline) {
    return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, INT_MAX));
}

void deliverNotice(unsigned int handle, int event, const QPointer<QTcpSocket> &socket) {
    Conversation *conversation = findConversation(handle);
    // The conversation may have been closed before the event loop got here.
    if (!conversation || socket.isNull() || conversation->socket.get() != socket.data())
        return;
    if (event == TCP_DATAREADY)
        conversation->dataNoticeQueued = false;
    const tcpFuncPtr callback = conversation->callback; // the callback may close it
    void *const data = conversation->callbackData;
    if (callback)
        callback(handle, event, 0, data);
}

void queueNotice(unsigned int handle, int event) {
    QCoreApplication *const app = QCoreApplication::instance();
    Conversation *conversation = findConversation(handle);
    if (!app || !conversation)
        return;
    if (event == TCP_DATAREADY) {
        if (conversation->dataNoticeQueued)
            return;
        conversation->dataNoticeQueued = true;
    }
    const QPointer<QTcpSocket> socket(conversation->socket.get());
    QMetaObject::invokeMethod(
        app, [handle, event, socket] { deliverNotice(handle, event, socket); },
        Qt::QueuedConnection);
}

void watch(unsigned int handle, Conversation &conversation) {
    QTcpSocket *const socket = conversation.socket.get();
    QObject *const listener = conversation.listener.get();
    QObject::connect(socket, &QTcpSocket::readyRead, listener, [handle, socket] {
        socket->skip(socket->bytesAvailable());
        queueNotice(handle, TCP_DATAREADY);
    });
    QObject::connect(socket, &QTcpSocket::disconnected, listener,
                     [handle] { queueNotice(handle, TCP_DISCONNECT); });
}

unsigned int openConversation(std::unique_ptr<QTcpSocket> socket, tcpFuncPtr callback,
                              void *callbackData) {
    const unsigned int handle = issueHandle();
    Conversation &conversation = conversations()[handle];
    conversation.socket = std::move(socket);
    conversation.listener = std::make_unique<QObject>();
    conversation.callback = callback;
    conversation.callbackData = callbackData;
    watch(handle, conversation);
    registerCleanup();
    return handle;
}

int connectWithin(QTcpSocket &socket, const QHostAddress &address, quint16 port,
                  const QDeadlineTimer &deadline) {
    socket.setProxy(QNetworkProxy::NoProxy); // the host text names the controller itself
    socket.connectToHost(address, port);
    if (socket.waitForConnected(remainingMs(deadline)))
        return 0;
    const int code = codeForConnect(socket.error());
    socket.abort();
    return code;
}

// The controller's hang-up is only seen when the socket is read. Reading
// without waiting lets a write after the hang-up fail instead of vanishing
// into a connection that the peer has already let go.
bool stillConnected(QTcpSocket &socket) {
    for (int round = 0; round < kProbeRounds; ++round)
        if (socket.state() != QAbstractSocket::ConnectedState || !socket.waitForReadyRead(0))
            break;
    return socket.state() == QAbstractSocket::ConnectedState;
}

// A command cut after part of it reached the kernel must not be followed by
// more bytes, which the controller would read against a wrong command
// boundary. A reset (linger 0) drops what is still queued and tells the
// controller that the stream was broken, not ended.
void cutShort(QTcpSocket &socket) {
    const QSignalBlocker quiet(&socket); // our own abort is not the controller hanging up
    const linger resetOnClose{1, 0};
    ::setsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &resetOnClose,
                 sizeof resetOnClose);
    socket.abort();
}

int writeAll(QTcpSocket &socket, const char *data, unsigned int size,
             const QDeadlineTimer &deadline) {
    if (socket.write(data, size) != static_cast<qint64>(size))
        return codeForWrite(socket.error());
    while (socket.bytesToWrite() > 0) {
        if (socket.waitForBytesWritten(remainingMs(deadline)))
            continue;
        const int code = codeForWrite(socket.error());
        if (socket.state() == QAbstractSocket::ConnectedState)
            cutShort(socket);
        return code;
    }
    return 0;
}

int closeSocket(QTcpSocket &socket) {
    stillConnected(socket); // unread bytes would turn our close into a reset
    if (socket.state() == QAbstractSocket::UnconnectedState)
        return 0;
    socket.disconnectFromHost();
    if (socket.state() == QAbstractSocket::UnconnectedState ||
        socket.waitForDisconnected(kCloseTimeoutMs))
        return 0;
    socket.abort();
    return kTCP_TimeOutErr;
}

} // namespace

int ConnectToTCPServer(unsigned int *conversationHandle, unsigned int portNumber,
                       const char *serverHostName, tcpFuncPtr callback, void *callbackData,
                       unsigned int timeOut) {
    if (!conversationHandle || !serverHostName || serverHostName[0] == '\0' || portNumber == 0 ||
        portNumber > kMaxPort)
        return kTCP_InvalidParameter;

    const QDeadlineTimer deadline(
        static_cast<qint64>(timeOut ? timeOut : kDefaultConnectTimeoutMs));
    const HostLookup lookup = lookUpHost(serverHostName, deadline);
    if (lookup.error != 0)
        return lookup.error;

    int code = kTCP_FailedToConnect;
    for (const QHostAddress &address : lookup.addresses) {
        auto socket = std::make_unique<QTcpSocket>();
        code = connectWithin(*socket, address, static_cast<quint16>(portNumber), deadline);
        if (code == 0) {
            *conversationHandle = openConversation(std::move(socket), callback, callbackData);
            return 0;
        }
        if (deadline.hasExpired())
            break;
    }
    return code;
}

int ClientTCPWrite(unsigned int conversationHandle, const void *dataPointer, unsigned int dataSize,
                   unsigned int timeOut) {
    Conversation *conversation = findConversation(conversationHandle);
    if (!conversation)
        return kTCP_NoConnectionEstablished;
    // Nothing to hand over: succeed without touching the socket.
    if (dataSize == 0)
        return 0;
    if (!dataPointer || dataSize > static_cast<unsigned int>(INT_MAX))
        return kTCP_InvalidParameter;

    QTcpSocket &socket = *conversation->socket;
    if (!stillConnected(socket))
        return kTCP_ConnectionClosed;
    const QDeadlineTimer deadline(static_cast<qint64>(timeOut ? timeOut : kDefaultWriteTimeoutMs));
    const int code = writeAll(socket, static_cast<const char *>(dataPointer), dataSize, deadline);
    return code < 0 ? code : static_cast<int>(dataSize);
}

int DisconnectFromTCPServer(unsigned int conversationHandle) {
    const auto found = conversations().find(conversationHandle);
    if (found == conversations().end())
        return kTCP_NoConnectionEstablished;
    Conversation conversation = std::move(found->second);
    conversations().erase(found);
    conversation.listener.reset(); // our own close is not the controller hanging up
    return closeSocket(*conversation.socket);
}
