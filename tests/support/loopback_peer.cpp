#include "tests/support/loopback_peer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace testsupport {

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept {
    // Without this check a self-move would close the descriptor and then take back -1.
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

int UniqueFd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

// May be called repeatedly: the -1 left behind keeps a later call from closing a number the system
// has since given to another file.
void UniqueFd::reset() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

namespace {

// The peer's thread also looks at its wake-up descriptor at least this often.
constexpr int kPollIntervalMs = 100;
constexpr std::size_t kReadChunk = 64 * 1024;
// Connections made to fill a listen queue before giving up.
constexpr int kMaxFillers = 16;
// A filler not answered within this time shows that the queue is full.
constexpr int kFillerAnswerMs = 200;
// How often held clients are looked at.
constexpr int kHoldCheckMs = 1;
// Wake-up of the event loop while waiting for a condition.
constexpr int kEventTickMs = 20;

// Reads errno, so it must come straight after the failed call, before anything that could
// overwrite it.
[[noreturn]] void fail(const char *what) {
    throw std::system_error(errno, std::generic_category(), what);
}

sockaddr_in loopbackAddress(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

UniqueFd loopbackSocket(int flags = 0) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | flags, 0));
    if (fd.get() < 0)
        fail("socket");
    return fd;
}

unsigned short boundPort(const UniqueFd &fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd.get(), reinterpret_cast<sockaddr *>(&address), &size) != 0)
        fail("getsockname");
    return ntohs(address.sin_port);
}

// Port 0 lets the system pick a free port; boundPort() then asks which one it was.
void bindToLoopback(const UniqueFd &fd) {
    const sockaddr_in address = loopbackAddress(0);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        fail("bind");
}

// Accepted sockets inherit the listener's receive buffer, which must be set
// before the handshake to shape the advertised window.
UniqueFd listenOnLoopback(int backlog, int receiveBufferBytes) {
    UniqueFd fd = loopbackSocket();
    if (receiveBufferBytes > 0 && ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes,
                                               sizeof receiveBufferBytes) != 0)
        fail("setsockopt");
    bindToLoopback(fd);
    if (::listen(fd.get(), backlog) != 0)
        fail("listen");
    return fd;
}

} // namespace

LoopbackPeer::LoopbackPeer() : LoopbackPeer(Options{}) {}

LoopbackPeer::LoopbackPeer(Options options)
    : options_(std::move(options)),
      listener_(listenOnLoopback(SOMAXCONN, options_.receiveBufferBytes)),
      wake_(::eventfd(0, EFD_CLOEXEC)) {
    if (wake_.get() < 0)
        fail("eventfd");
    port_ = boundPort(listener_);
    // Started last, because run() uses the listener and the wake-up descriptor at once.
    thread_ = std::thread([this] { run(); });
}

LoopbackPeer::~LoopbackPeer() {
    const std::uint64_t one = 1;
    // The counter is never read back, so the descriptor stays readable and run() returns at its
    // next poll even if it has not seen the flag yet.
    if (::write(wake_.get(), &one, sizeof one) < 0) {
        // The thread still sees the stop flag within one poll interval.
    }
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    thread_.join();
}

std::vector<PeerConnection> LoopbackPeer::connections() const {
    const std::lock_guard lock(mutex_);
    return connections_;
}

// `done` runs with mutex_ held, so it should look at the list it is given and not call back into
// this object. The result is what `done` last returned: false means the time ran out with the
// condition still unmet.
bool LoopbackPeer::waitUntil(const std::function<bool(const std::vector<PeerConnection> &)> &done,
                             int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return done(connections_); });
}

bool LoopbackPeer::waitForClosed(std::size_t index, int timeoutMs) const {
    return waitUntil(
        [index](const std::vector<PeerConnection> &all) {
            // A connection not accepted yet counts as not closed, so a test may start waiting
            // before its client connects.
            return all.size() > index && !all[index].open;
        },
        timeoutMs);
}

void LoopbackPeer::run() {
    for (;;) {
        {
            const std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        releaseHeldClients();
        // Slots 0 and 1 are fixed and clients follow, so polled[i] belongs to watched[i + 2].
        std::vector<pollfd> watched{{wake_.get(), POLLIN, 0}, {listener_.get(), POLLIN, 0}};
        std::vector<Client *> polled;
        bool anyHeld = false;
        for (Client &client : clients_) {
            anyHeld |= !client.released;
            // A stalled client is left unread so that its bytes pile up. An idle one has reached
            // end of stream, which poll would report as readable every time, turning this loop
            // into a busy one.
            if (options_.mode == Mode::Stall || client.idle || !client.released)
                continue;
            watched.push_back({client.fd.get(), POLLIN, 0});
            polled.push_back(&client);
        }
        // Held clients are looked at again soon: queued bytes wake no poll.
        const int waitMs = anyHeld ? kHoldCheckMs : kPollIntervalMs;
        if (::poll(watched.data(), watched.size(), waitMs) < 0 && errno != EINTR)
            return;
        if (watched[0].revents != 0)
            return;
        // Clients first: accepting may grow the list that `polled` points into.
        for (std::size_t i = 0; i < polled.size(); ++i)
            if (watched[i + 2].revents != 0 && !serve(*polled[i]))
                polled[i]->fd.reset();
        // Erased only after the loop, since erasing moves elements that `polled` still points to.
        std::erase_if(clients_, [](const Client &client) { return client.fd.get() < 0; });
        if (watched[1].revents & POLLIN)
            accept();
    }
}

void LoopbackPeer::releaseHeldClients() {
    const auto now = std::chrono::steady_clock::now();
    for (Client &client : clients_) {
        if (client.released)
            continue;
        int queued = 0;
        if (::ioctl(client.fd.get(), FIONREAD, &queued) != 0)
            queued = 0;
        const auto held = now - client.accepted;
        // Both conditions must be met. With holdUntilQueued 100 and lateMs 50, a client whose 100
        // bytes are there after 10 ms is still held until 50 ms. kHoldLimitMs ends the hold even
        // if the bytes never come.
        const bool waiting = static_cast<std::size_t>(queued) < options_.holdUntilQueued ||
                             held < std::chrono::milliseconds(options_.lateMs);
        if (waiting && held < std::chrono::milliseconds(kHoldLimitMs))
            continue;
        client.released = true;
        if (options_.mode == Mode::Reset)
            reset(client);
        else if (options_.closeAfterBytes == 0)
            finish(client, true); // unread bytes make this close a reset too
    }
    std::erase_if(clients_, [](const Client &client) { return client.fd.get() < 0; });
}

void LoopbackPeer::accept() {
    UniqueFd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (fd.get() < 0)
        return;
    std::size_t index = 0;
    {
        const std::lock_guard lock(mutex_);
        // Records are added but never removed, so this index stays valid while clients_ shrinks.
        index = connections_.size();
        connections_.emplace_back();
    }
    changed_.notify_all();
    // Sent before the mode takes effect, so even a client about to be closed or reset is greeted
    // first. MSG_NOSIGNAL keeps a vanished client from raising SIGPIPE.
    if (!options_.greeting.isEmpty() &&
        ::send(fd.get(), options_.greeting.constData(),
               static_cast<std::size_t>(options_.greeting.size()), MSG_NOSIGNAL) < 0) {
        // The client is gone already; serving the socket records that.
    }
    if (options_.mode == Mode::HalfClose)
        ::shutdown(fd.get(), SHUT_WR);
    Client client{std::move(fd), index, std::chrono::steady_clock::now()};
    const bool holds = (options_.holdUntilQueued > 0 || options_.lateMs > 0) &&
                       (options_.mode == Mode::CloseAfter || options_.mode == Mode::Reset);
    if (!holds && options_.mode == Mode::Reset) {
        reset(client);
        return;
    }
    // A limit of 0 is settled here or at release, because serve() would ask recv for 0 bytes and
    // take the 0 it returns for an end of stream.
    if (!holds && options_.mode == Mode::CloseAfter && options_.closeAfterBytes == 0) {
        finish(client, true);
        return;
    }
    client.released = !holds;
    clients_.push_back(std::move(client));
}

bool LoopbackPeer::serve(Client &client) {
    std::size_t want = kReadChunk;
    if (options_.mode == Mode::CloseAfter) {
        const std::lock_guard lock(mutex_);
        // Never reads past the limit: with closeAfterBytes 10 and 7 bytes counted, it asks for 3.
        // The difference therefore cannot go below zero, and surplus bytes stay unread in the
        // socket.
        want = std::min(want, options_.closeAfterBytes - connections_[client.index].byteCount);
    }
    char buffer[kReadChunk];
    const ssize_t got = ::recv(client.fd.get(), buffer, want, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    // A receive error is recorded as an end of stream too.
    if (got <= 0) {
        {
            const std::lock_guard lock(mutex_);
            connections_[client.index].endOfStream = true;
        }
        changed_.notify_all();
        if (options_.mode == Mode::KeepOpen) {
            client.idle = true; // held open until the peer goes
            return true;
        }
        if (options_.mode == Mode::ResetAfterRead)
            reset(client);
        else
            finish(client, false);
        return false;
    }
    bool reachedLimit = false;
    {
        const std::lock_guard lock(mutex_);
        PeerConnection &record = connections_[client.index];
        // Only the stored copy is capped; byteCount keeps the true total. With room for 5 and 8
        // bytes read, 5 are kept and 8 counted.
        const std::size_t room = kRecordLimit - static_cast<std::size_t>(record.received.size());
        record.received.append(buffer, static_cast<qsizetype>(std::min(room, std::size_t(got))));
        record.byteCount += static_cast<std::size_t>(got);
        reachedLimit =
            options_.mode == Mode::CloseAfter && record.byteCount >= options_.closeAfterBytes;
    }
    changed_.notify_all();
    if (reachedLimit) {
        finish(client, true);
        return false;
    }
    return true;
}

void LoopbackPeer::finish(Client &client, bool byPeer) {
    // Closed before the record says so, so a test woken by waitForClosed() finds the socket really
    // gone.
    client.fd.reset();
    {
        const std::lock_guard lock(mutex_);
        connections_[client.index].open = false;
        connections_[client.index].closedByPeer = byPeer;
    }
    changed_.notify_all();
}

// A close with linger 0 sends a reset instead of an end of stream.
void LoopbackPeer::reset(Client &client) {
    // Must be set before finish() closes the descriptor.
    const linger resetOnClose{1, 0};
    ::setsockopt(client.fd.get(), SOL_SOCKET, SO_LINGER, &resetOnClose, sizeof resetOnClose);
    finish(client, true);
}

// Fills the listen queue with connections nobody accepts until one gets no answer. If the first
// filler connects and the second times out, ready_ becomes true with two fillers held. It stays
// false if all kMaxFillers are answered.
UnansweredListener::UnansweredListener() : listener_(listenOnLoopback(0, 0)) {
    port_ = boundPort(listener_);
    const sockaddr_in address = loopbackAddress(port_);
    for (int i = 0; i < kMaxFillers && !ready_; ++i) {
        UniqueFd filler = loopbackSocket(SOCK_NONBLOCK);
        if (::connect(filler.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) !=
                0 &&
            errno != EINPROGRESS)
            fail("connect");
        pollfd answer{filler.get(), POLLOUT, 0};
        ready_ = ::poll(&answer, 1, kFillerAnswerMs) == 0;
        // Kept open, the unanswered one included, so that the queue stays full while this object
        // lives.
        fillers_.push_back(std::move(filler));
    }
}

// Nothing reserves the port after the return; RefusingLoopbackPort holds on to its own.
unsigned short unusedLoopbackPort() {
    const UniqueFd fd = loopbackSocket();
    bindToLoopback(fd);
    return boundPort(fd); // closed on return without ever listening
}

// The socket stays bound but never listens, so connections are refused and the system gives the
// port to no one else meanwhile.
RefusingLoopbackPort::RefusingLoopbackPort() : fd_(loopbackSocket()) {
    bindToLoopback(fd_);
    port_ = boundPort(fd_);
}

bool processEventsUntil(const std::function<bool()> &done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QTimer tick; // wakes the wait below, so the deadline is looked at
    tick.start(kEventTickMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Asked once more, so a condition met by the last events counts even after the deadline;
    // `done` must bear repeated calls.
    return done();
}

} // namespace testsupport
