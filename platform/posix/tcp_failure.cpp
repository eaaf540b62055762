#include "platform/posix/tcp_failure.h"

#include <cerrno>

namespace {

thread_local TcpFailure firstFailure;
thread_local TcpLastClose lastClose;

TcpFailureKind kindOfErrno(int osError, bool connected, bool peerEnded) {
    switch (osError) {
    case ECONNREFUSED:
        // After the handshake the port did answer, so a refusal counts as a reset.
        return connected ? TcpFailureKind::Reset : TcpFailureKind::Refused;
    case ECONNRESET:
    case EPIPE:
    case ECONNABORTED:
    case ENOTCONN:
        return peerEnded ? TcpFailureKind::Closed : TcpFailureKind::Reset;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
        return TcpFailureKind::Unreachable;
    case ETIMEDOUT:
        return TcpFailureKind::TimedOut;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return TcpFailureKind::NoResources;
    default:
        return TcpFailureKind::Other;
    }
}

// Callers pass errno 0 for a passed limit, so the code must settle that kind; the errno switch
// would give Other.
TcpFailureKind kindOf(int code, int osError, bool connected, bool peerEnded) {
    switch (code) {
    case kTCP_TimeOutErr:
        return TcpFailureKind::TimedOut;
    case kTCP_HostAddressNotFound:
        return TcpFailureKind::HostNotFound;
    case kTCP_InvalidParameter:
        // On an open conversation the host and port were accepted, so the bad argument is the
        // write's data or size.
        return connected ? TcpFailureKind::Other : TcpFailureKind::BadTarget;
    case kTCP_OutOfMemory:
    case kTCP_TooManyConnections:
        if (osError == 0)
            return TcpFailureKind::NoResources;
        break;
    case kTCP_ConnectionClosed:
        // A reset the layer saw on the descriptor, not through a call.
        if (osError == 0)
            return peerEnded ? TcpFailureKind::Closed : TcpFailureKind::Reset;
        break;
    default:
        break;
    }
    return kindOfErrno(osError, connected, peerEnded);
}

bool noted() {
    // Works because kindOf never returns None: every recorded failure, even an unclassified one,
    // blocks later ones.
    return firstFailure.kind != TcpFailureKind::None;
}

TcpFailure failureOf(int code, int osError, std::chrono::milliseconds limit, bool connected,
                     bool peerEnded) {
    TcpFailure failure;
    failure.kind = kindOf(code, osError, connected, peerEnded);
    failure.code = code;
    failure.osError = osError;
    failure.connected = connected;
    failure.hostUnreachable = osError == EHOSTUNREACH || osError == EHOSTDOWN;
    if (failure.kind == TcpFailureKind::TimedOut)
        failure.limitMs = static_cast<unsigned int>(limit.count());
    return failure;
}

} // namespace

void tcpForgetFailure() {
    firstFailure = {};
    lastClose = {};
}

TcpFailure tcpFirstFailure() {
    return firstFailure;
}

TcpLastClose tcpLastClose() {
    return lastClose;
}

void noteClose(TcpLastClose close) {
    lastClose = close;
}

// Also used for a write or close on an unknown handle; with no socket to ask, acknowledged stays
// -1.
void noteConnectFailure(int code, int osError, std::chrono::milliseconds limit) {
    if (!noted())
        firstFailure = failureOf(code, osError, limit, false, false);
}

void noteConversationFailure(int code, int osError, std::chrono::milliseconds limit,
                             const Conversation &conversation) {
    if (noted())
        return;
    firstFailure = failureOf(code, osError, limit, true, conversation.peerEnded);
    // The count comes from the live descriptor, so callers must note the failure before they reset
    // the connection, as cutShort does.
    if (conversation.socket.valid())
        firstFailure.acknowledged =
            acknowledgedBytes(conversation.socket.get(), conversation.written);
}

void noteCloseNotSeen(std::chrono::milliseconds limit, const Conversation &conversation) {
    if (noted())
        return;
    noteConversationFailure(kTCP_TimeOutErr, 0, limit, conversation);
    firstFailure.kind = TcpFailureKind::NotClosed;
}
