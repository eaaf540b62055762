#include "platform/posix/socket_steps.h"

#include "platform/posix/tcp_error_codes.h"
#include "platform/posix/tcp_failure.h"
#include "platform/posix/tcpsupport.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// Reading what the controller sent stops after this many chunks, so a
// talkative peer cannot hold a call; what is left is read next time.
constexpr int kDrainChunks = 16;
constexpr std::size_t kDrainChunkBytes = 4096;
// Acknowledgements wake no poll: the waits look again after a pause that
// starts short (loopback answers within microseconds) and grows to a cap.
constexpr microseconds kFirstPause{100};
constexpr microseconds kLongestPause{5000};

int remainingMs(LinkDeadline deadline) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

class GrowingPause {
  public:
    // The next pause, never past `limit` from now.
    timespec next(LinkDeadline limit) {
        const auto left = std::max(Clock::duration::zero(), limit - Clock::now());
        const auto pause = std::min<Clock::duration>(pause_, left);
        pause_ = std::min(pause_ * 2, kLongestPause);
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(pause).count();
        return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    }

  private:
    microseconds pause_ = kFirstPause;
};

// Waits for the descriptor's events (an error or hang-up always counts) or
// the pause, whichever is first. Without a descriptor it only pauses.
void waitFor(int fd, short events, GrowingPause &pause, LinkDeadline limit) {
    const timespec span = pause.next(limit);
    pollfd watched{fd, events, 0};
    ::ppoll(fd >= 0 ? &watched : nullptr, fd >= 0 ? 1 : 0, &span, nullptr);
}

int pendingError(int fd) {
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return errno;
    return error;
}

// Bytes in our send queue: all of them not yet acknowledged (SIOCOUTQ), or
// only those not yet sent (SIOCOUTQNSD). -1 if the kernel will not say.
int queuedBytes(int fd, unsigned long request) {
    int bytes = 0;
    return ::ioctl(fd, request, &bytes) == 0 ? bytes : -1;
}

void setPort(sockaddr_storage &address, unsigned short port) {
    if (address.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in &>(address).sin_port = htons(port);
    else
        reinterpret_cast<sockaddr_in6 &>(address).sin6_port = htons(port);
}

socklen_t addressSize(const sockaddr_storage &address) {
    return address.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
}

// 0 once the handshake is answered, a code otherwise.
int awaitHandshake(int fd, LinkDeadline deadline) {
    for (;;) {
        pollfd watched{fd, POLLOUT, 0};
        const int ready = ::poll(&watched, 1, remainingMs(deadline));
        if (ready > 0)
            break;
        if (ready == 0 && Clock::now() >= deadline)
            return kTCP_TimeOutErr;
        if (ready < 0 && errno != EINTR)
            return tcpErrorFor(TcpStep::Connect, errno);
    }
    const int error = pendingError(fd);
    return error == 0 ? 0 : tcpErrorFor(TcpStep::Connect, error);
}

} // namespace

LinkDeadline deadlineAfter(milliseconds limit) {
    return Clock::now() + limit;
}

int connectWithin(const sockaddr_storage &address, unsigned short port, LinkDeadline deadline,
                  UniqueFd &connected) {
    UniqueFd fd(::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return tcpErrorFor(TcpStep::Connect, errno);
    sockaddr_storage target = address;
    setPort(target, port);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&target), addressSize(target)) !=
            0 &&
        errno != EINPROGRESS && errno != EINTR)
        return tcpErrorFor(TcpStep::Connect, errno);
    // Closing a socket whose handshake is unanswered abandons it: no further SYN.
    if (const int code = awaitHandshake(fd.get(), deadline); code != 0)
        return code;
    // Each command goes out when written, never held back to be merged.
    const int on = 1;
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    connected = std::move(fd);
    return 0;
}

PeerProbe probePeer(int fd) {
    PeerProbe probe;
    char sink[kDrainChunkBytes];
    for (int chunk = 0; chunk < kDrainChunks; ++chunk) {
        const ssize_t got = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
        if (got > 0) {
            probe.dataDropped = true;
            continue;
        }
        if (got == 0) {
            probe.side = PeerSide::Ended;
            return probe;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            probe.side = PeerSide::Failed;
            probe.error = errno;
        }
        return probe;
    }
    return probe;
}

int sendWithin(int fd, const void *data, std::size_t size, LinkDeadline deadline,
               std::size_t &sent) {
    const auto *bytes = static_cast<const unsigned char *>(data);
    sent = 0;
    while (sent < size) {
        const ssize_t wrote = ::send(fd, bytes + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (wrote > 0) {
            sent += static_cast<std::size_t>(wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return tcpErrorFor(TcpStep::Write, wrote == 0 ? EIO : errno);
        if (Clock::now() >= deadline)
            return kTCP_TimeOutErr;
        pollfd watched{fd, POLLOUT, 0};
        if (::poll(&watched, 1, remainingMs(deadline)) < 0 && errno != EINTR)
            return tcpErrorFor(TcpStep::Write, errno);
    }
    return 0;
}

int awaitAcknowledged(int fd, LinkDeadline deadline) {
    GrowingPause pause;
    for (;;) {
        if (const int error = pendingError(fd); error != 0)
            return tcpErrorFor(TcpStep::Write, error);
        const int unacknowledged = queuedBytes(fd, SIOCOUTQ);
        if (unacknowledged < 0)
            return kTCP_GeneralIOErr;
        if (unacknowledged == 0)
            return 0;
        if (Clock::now() >= deadline)
            return kTCP_TimeOutErr;
        // No read events: the controller's end of stream would wake us at once.
        waitFor(fd, 0, pause, deadline);
    }
}

namespace {

// A reset during the close: a delivery only for a controller that ends with a
// reset, and only once every byte was acknowledged.
int resetVerdict(int fd, int error, const DeliveryRule &rule, TcpCloseWay &way) {
    const long long acknowledged = acknowledgedBytes(fd, rule.written);
    if (acknowledged >= 0 && static_cast<std::size_t>(acknowledged) == rule.written) {
        way = TcpCloseWay::ResetAfterAll;
        if (rule.ending == TcpEnding::Reset)
            return 0;
    }
    return tcpErrorFor(TcpStep::Close, error);
}

// Every byte acknowledged: whether that alone, by now, is a delivery.
bool acknowledgedSuffices(const DeliveryRule &rule, bool graceOver) {
    switch (rule.ending) {
    case TcpEnding::Acknowledged:
        return graceOver;
    case TcpEnding::Reset:
        return true; // what may follow, a close or a reset, fails nothing
    case TcpEnding::Close:
        return false;
    }
    return false;
}

} // namespace

int confirmDelivery(int fd, bool peerEnded, LinkDeadline deadline, const DeliveryRule &rule,
                    TcpCloseWay &way) {
    GrowingPause pause;
    bool finQueued = false;
    std::optional<LinkDeadline> graceEnd;
    way = TcpCloseWay::None;
    for (;;) {
        if (const int error = pendingError(fd); error != 0)
            return resetVerdict(fd, error, rule, way);
        if (!peerEnded) {
            const PeerProbe probe = probePeer(fd);
            if (probe.side == PeerSide::Failed)
                return resetVerdict(fd, probe.error, rule, way);
            peerEnded = probe.side == PeerSide::Ended;
        }
        if (!finQueued && queuedBytes(fd, SIOCOUTQNSD) == 0) {
            // Refused only when the connection is already gone: a reset whose
            // error was read before this close.
            if (::shutdown(fd, SHUT_WR) != 0)
                return resetVerdict(fd, errno == ENOTCONN ? ECONNRESET : errno, rule, way);
            finQueued = true;
            // A reset in answer to our last bytes comes within the grace.
            graceEnd = Clock::now() + rule.grace;
        }
        // Once queued, our end of stream takes one sequence number of its own.
        const int unacknowledged = queuedBytes(fd, SIOCOUTQ);
        if (unacknowledged < 0)
            return kTCP_GeneralIOErr;
        const bool allAcknowledged = finQueued && unacknowledged <= 1;
        const LinkDeadline now = Clock::now();
        if (allAcknowledged && peerEnded) {
            way = TcpCloseWay::ControllerClosed;
            return 0;
        }
        if (allAcknowledged && acknowledgedSuffices(rule, now >= *graceEnd || now >= deadline)) {
            way = TcpCloseWay::Acknowledged;
            return 0;
        }
        if (now >= deadline) {
            if (allAcknowledged) // a controller that must close did not
                way = TcpCloseWay::Acknowledged;
            return kTCP_TimeOutErr;
        }
        const bool graceAhead = allAcknowledged && rule.ending == TcpEnding::Acknowledged;
        const LinkDeadline wakeBy = graceAhead ? std::min(*graceEnd, deadline) : deadline;
        // After the controller's end of stream the descriptor stays readable:
        // only pause then, or the wait would spin.
        waitFor(peerEnded ? -1 : fd, POLLIN | POLLRDHUP, pause, wakeBy);
    }
}

void resetConnection(UniqueFd &fd) {
    if (!fd.valid())
        return;
    const linger resetOnClose{1, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_LINGER, &resetOnClose, sizeof resetOnClose);
    fd.reset();
}
