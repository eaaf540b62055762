// TCP client of the run-time layer on POSIX sockets. Every call is synchronous
// and works on the calling thread's own conversations; each wait carries a
// time limit.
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
// | network or host unreachable                            |   -2    |   -8  |  -13  |
// | limit passed: lookup, handshake, write                 |  -11    |  -11  |       |
// | peer closed or reset the connection                    |  -14    |  -14  |  -14  |
// | write on a conversation that has already ended         |         |  -14  |       |
// | out of sockets or buffers                              |   -6    |  -10  |       |
// | written bytes not acknowledged within the close limit  |         |       |  -11  |
// | any other socket error                                 |   -4    |   -8  |  -13  |
//
// A write of zero bytes on an open conversation returns 0 and does not touch
// the socket. A write that passes its limit cuts the conversation with a
// reset (the controller must not read a later command against a wrong
// boundary); later writes on it give -14.
//
// The close confirms delivery (see confirmDelivery) by the conversation's
// ending. By default the controller ending the conversation after taking
// every byte, or a controller that keeps it open having acknowledged every
// byte with no reset within a short grace, is a success; a reset is -14,
// nothing acknowledged within the limit is -11. A controller that must close
// fails with -11 when no close comes by the limit; for one that ends with a
// reset, that reset is a success once every byte was acknowledged.
// A failure that a write has already returned is not returned again by the
// close, which then only lets the conversation go.
//
// A controller that ends only its sending side but still reads is not a
// hang-up: its end of stream is told apart from a reset on the descriptor,
// and the first write after it waits until it is acknowledged (a controller
// that has closed altogether answers it with a reset, and the write fails).
//
// Handles start at 1 and 0 is never issued, so the 0 that a failed connect
// leaves in the caller's variable makes the following write and close fail.
// One handshake per address the host text gives, never a second one.
//
// Events reach callbacks only through tcpServiceConversation, which an event
// loop calls; never from inside the three calls below, so a callback that
// closes the conversation never pulls a socket from under them, and our own
// close queues no event.
#include "platform/posix/tcpsupport.h"

#include "platform/posix/host_lookup.h"
#include "platform/posix/socket_steps.h"
#include "platform/posix/tcp_conversations.h"
#include "platform/posix/tcp_error_codes.h"
#include "platform/posix/tcp_failure.h"

#include <climits>
#include <utility>

namespace {

using std::chrono::milliseconds;

// Limit of a connect whose timeout argument is 0.
constexpr milliseconds kDefaultConnectTimeout{5000};
// Limit of a write whose timeout argument is 0: the write never waits longer
// for the kernel to take the bytes.
constexpr milliseconds kDefaultWriteTimeout{5000};
// Limit of the close's wait for the controller to confirm what it got.
constexpr milliseconds kCloseTimeout{1000};
// A controller that keeps the conversation open: once it has acknowledged
// every byte, a reset within this time still fails the close.
constexpr milliseconds kDeliveryGrace{100};
// Highest TCP port number.
constexpr unsigned int kMaxPort = 65535;

milliseconds limitOr(unsigned int timeOut, milliseconds fallback) {
    return timeOut ? milliseconds(timeOut) : fallback;
}

// A failure the caller is told now; the close will not repeat it. `osError`
// is the errno behind it (0 when none), `limit` the step's time limit.
int failWith(Conversation &conversation, int code, int osError, milliseconds limit) {
    noteConversationFailure(code, osError, limit, conversation);
    conversation.failureReported = true;
    return code;
}

// Gives up on the conversation: unwatched first, then reset and closed.
int cutShort(Conversation &conversation, int code, milliseconds limit) {
    const int failed = failWith(conversation, code, 0, limit);
    unwatch(conversation);
    resetConnection(conversation.socket);
    return failed;
}

// What the controller's side shows before a write. 0 to go on, or a code.
int checkBeforeWrite(Conversation &conversation, milliseconds limit) {
    const PeerProbe probe = probePeer(conversation.socket.get());
    if (probe.side == PeerSide::Failed)
        return failWith(conversation, kTCP_ConnectionClosed, probe.error, limit);
    if (probe.side == PeerSide::Ended)
        conversation.peerEnded = true;
    return 0;
}

int writeBytes(Conversation &conversation, const void *data, unsigned int size,
               LinkDeadline deadline, milliseconds limit) {
    std::size_t sent = 0;
    const int code = sendWithin(conversation.socket.get(), data, size, deadline, sent);
    conversation.written += sent;
    if (code == kTCP_TimeOutErr)
        return cutShort(conversation, code, limit);
    if (code < 0)
        return failWith(conversation, code, lastMappedErrno(), limit);
    // A controller that ended its side may have closed altogether: only its
    // acknowledgement shows that it still reads.
    if (conversation.peerEnded && !conversation.stillReads) {
        const int confirmed = awaitAcknowledged(conversation.socket.get(), deadline);
        if (confirmed == kTCP_TimeOutErr)
            return cutShort(conversation, confirmed, limit);
        if (confirmed < 0)
            return failWith(conversation, confirmed, lastMappedErrno(), limit);
        conversation.stillReads = true;
    }
    return 0;
}

int closeConversation(Conversation &conversation) {
    if (conversation.failureReported || !conversation.socket.valid())
        return 0;
    if (conversation.unreportedFailure != 0) {
        noteConversationFailure(conversation.unreportedFailure, conversation.unreportedErrno,
                                kCloseTimeout, conversation);
        return conversation.unreportedFailure;
    }
    const DeliveryRule rule{conversation.ending, conversation.written, kDeliveryGrace};
    TcpCloseWay way = TcpCloseWay::None;
    const int code = confirmDelivery(conversation.socket.get(), conversation.peerEnded,
                                     deadlineAfter(kCloseTimeout), rule, way);
    noteClose({way, conversation.ending});
    if (code == kTCP_TimeOutErr && way == TcpCloseWay::Acknowledged)
        noteCloseNotSeen(kCloseTimeout, conversation);
    else if (code < 0)
        noteConversationFailure(code, code == kTCP_TimeOutErr ? 0 : lastMappedErrno(),
                                kCloseTimeout, conversation);
    if (code == kTCP_TimeOutErr)
        resetConnection(conversation.socket);
    return code;
}

// Calls the conversation's callback, which may close the conversation.
void notify(unsigned int handle, int event) {
    const Conversation *conversation = findConversation(handle);
    if (conversation && conversation->callback)
        conversation->callback(handle, event, 0, conversation->callbackData);
}

} // namespace

int ConnectToTCPServer(unsigned int *conversationHandle, unsigned int portNumber,
                       const char *serverHostName, tcpFuncPtr callback, void *callbackData,
                       unsigned int timeOut) {
    const milliseconds limit = limitOr(timeOut, kDefaultConnectTimeout);
    if (!conversationHandle || !serverHostName || serverHostName[0] == '\0' || portNumber == 0 ||
        portNumber > kMaxPort) {
        noteConnectFailure(kTCP_InvalidParameter, 0, limit);
        return kTCP_InvalidParameter;
    }

    const LinkDeadline deadline = deadlineAfter(limit);
    const HostLookup lookup = lookUpHost(serverHostName, deadline);
    if (lookup.error != 0) {
        noteConnectFailure(lookup.error, 0, limit);
        return lookup.error;
    }

    int code = kTCP_FailedToConnect;
    int osError = 0;
    for (const sockaddr_storage &address : lookup.addresses) {
        Conversation conversation;
        forgetMappedErrno();
        code = connectWithin(address, static_cast<unsigned short>(portNumber), deadline,
                             conversation.socket);
        osError = code == kTCP_TimeOutErr ? 0 : lastMappedErrno();
        if (code == 0) {
            conversation.callback = callback;
            conversation.callbackData = callbackData;
            *conversationHandle = openConversation(std::move(conversation));
            return 0;
        }
        if (code == kTCP_TimeOutErr)
            break;
    }
    noteConnectFailure(code, osError, limit);
    return code;
}

int ClientTCPWrite(unsigned int conversationHandle, const void *dataPointer, unsigned int dataSize,
                   unsigned int timeOut) {
    const milliseconds limit = limitOr(timeOut, kDefaultWriteTimeout);
    Conversation *conversation = findConversation(conversationHandle);
    if (!conversation) {
        noteConnectFailure(kTCP_NoConnectionEstablished, 0, limit);
        return kTCP_NoConnectionEstablished;
    }
    // Nothing to hand over: succeed without touching the socket.
    if (dataSize == 0)
        return 0;
    if (!dataPointer || dataSize > static_cast<unsigned int>(INT_MAX)) {
        noteConversationFailure(kTCP_InvalidParameter, 0, limit, *conversation);
        return kTCP_InvalidParameter;
    }
    if (conversation->failureReported || conversation->unreportedFailure != 0 ||
        !conversation->socket.valid())
        return failWith(*conversation, kTCP_ConnectionClosed, conversation->unreportedErrno, limit);

    forgetMappedErrno();
    const LinkDeadline deadline = deadlineAfter(limit);
    if (const int code = checkBeforeWrite(*conversation, limit); code < 0)
        return code;
    const int code = writeBytes(*conversation, dataPointer, dataSize, deadline, limit);
    return code < 0 ? code : static_cast<int>(dataSize);
}

int DisconnectFromTCPServer(unsigned int conversationHandle) {
    const auto found = conversations().find(conversationHandle);
    if (found == conversations().end()) {
        noteConnectFailure(kTCP_NoConnectionEstablished, 0, kCloseTimeout);
        return kTCP_NoConnectionEstablished;
    }
    forgetMappedErrno();
    Conversation conversation = std::move(found->second);
    conversations().erase(found);
    // Our own close is not the controller hanging up: no event loop watches
    // the descriptor while we wait.
    if (conversation.watched)
        watchedSetChanged();
    return closeConversation(conversation);
}

bool tcpSetConversationEnding(unsigned int conversationHandle, TcpEnding ending) {
    Conversation *conversation = findConversation(conversationHandle);
    if (!conversation)
        return false;
    conversation->ending = ending;
    return true;
}

void tcpServiceConversation(unsigned int handle) {
    Conversation *conversation = findConversation(handle);
    if (!conversation || !conversation->watched)
        return;
    const PeerProbe probe = probePeer(conversation->socket.get());
    if (probe.side == PeerSide::Failed && !conversation->failureReported) {
        conversation->unreportedFailure = kTCP_ConnectionClosed;
        conversation->unreportedErrno = probe.error;
    }
    if (probe.side == PeerSide::Ended)
        conversation->peerEnded = true;
    const bool hungUp = probe.side != PeerSide::Open || conversation->failureReported;
    if (hungUp)
        unwatch(*conversation); // its descriptor stays readable from now on

    if (probe.dataDropped)
        notify(handle, TCP_DATAREADY);
    if (hungUp)
        notify(handle, TCP_DISCONNECT);
}
