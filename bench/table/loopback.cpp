/*
 * Opens loopback TCP connections to a server and times how long it takes to read what is sent.
 * Each conversation connects, writes, shuts down the sending side and reads until the server
 * closes, so the time covers the server's work and not just the filling of socket buffers. Sockets
 * are made non-blocking before the first write, and all waiting then goes through poll with an
 * absolute deadline. Failures surface as std::runtime_error.
 */
#include "bench/table/loopback.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>

namespace bench {

namespace {

// A slow server must not leave megabytes queued when the budget ends the
// stream: the rest would take as long again to drain.
constexpr int kSendBuffer = 256 * 1024;
constexpr auto kRetryPause = std::chrono::milliseconds(2); // while a server starts

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

[[noreturn]] void fail(const std::string &what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The time left is worked out again after each interrupted poll, so signals cannot stretch the
// deadline. A timeout (0) and a poll error (-1) both throw.
void waitFor(int fd, short events, Clock::time_point deadline, const char *what) {
    pollfd p{fd, events, 0};
    int ready;
    do
        ready = ::poll(&p, 1, msLeft(deadline));
    while (ready < 0 && errno == EINTR);
    if (ready != 1)
        throw std::runtime_error(std::string(what) + ": no progress before the time limit");
}

// send may take only part of the bytes, so the span shrinks by what was accepted until it is
// empty. MSG_NOSIGNAL turns a connection closed by the peer into an error here instead of a
// SIGPIPE that would end the driver.
void writeAll(int fd, std::span<const std::uint8_t> bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            waitFor(fd, POLLOUT, deadline, "write");
        } else {
            fail("write");
        }
    }
}

// Whatever the server sends back is discarded; only a read of 0, its end of stream, finishes the
// wait.
void waitForClose(int fd, Clock::time_point deadline) {
    char sink[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, sink, sizeof sink, 0);
        if (n == 0)
            return;
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            waitFor(fd, POLLIN, deadline, "waiting for the server's close");
        else if (n < 0)
            fail("waiting for the server's close");
    }
}

} // namespace

std::uint16_t freeLoopbackPort() {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    if (!fd.valid() || ::bind(fd.get(), reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        ::getsockname(fd.get(), reinterpret_cast<sockaddr *>(&a), &len) != 0)
        fail("finding a free loopback port");
    return ntohs(a.sin_port);
}

UniqueFd connectWhenListening(std::uint16_t port, Clock::time_point deadline) {
    const sockaddr_in a = loopback(port);
    for (;;) {
        // Each attempt uses a fresh socket, since the state of one whose connect failed is
        // unspecified.
        UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd.valid())
            fail("socket");
        // A loopback connect is answered at once: accepted or refused.
        if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0)
            return fd;
        if (errno != ECONNREFUSED)
            fail("connect to port " + std::to_string(port));
        // Checked after an attempt, so even a deadline already past allows one try.
        if (Clock::now() >= deadline)
            throw std::runtime_error("nothing listens on port " + std::to_string(port));
        std::this_thread::sleep_for(kRetryPause);
    }
}

namespace {

void oneConversation(std::uint16_t port, std::span<const std::uint8_t> bytes,
                     Clock::time_point hardLimit) {
    UniqueFd fd = connectWhenListening(port, hardLimit);
    // On a blocking socket, send or recv could hang beyond the hard limit without ever reaching
    // poll.
    if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK) != 0)
        fail("socket options");
    writeAll(fd.get(), bytes, hardLimit);
    // Closes only the sending side: the server sees the end of the input while its own close can
    // still be read.
    if (::shutdown(fd.get(), SHUT_WR) != 0)
        fail("ending the stream");
    waitForClose(fd.get(), hardLimit);
}

} // namespace

// `actions` must not be empty when `count` is above zero, because the index is taken modulo its
// size.
double actionsToClose(std::uint16_t port, const std::vector<std::vector<std::uint8_t>> &actions,
                      std::size_t count, int clients, Clock::time_point hardLimit) {
    // One slot per client, so the threads record failures without a lock. An exception leaving a
    // thread's function would end the program.
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(clients));
    const auto converse = [&](std::size_t client) {
        try {
            // Clients take turns by index: with 3 clients and 8 actions, client 0 holds 0, 3 and
            // 6, client 1 holds 1, 4 and 7, and client 2 holds 2 and 5.
            for (std::size_t i = client; i < count; i += failures.size())
                oneConversation(port, actions[i % actions.size()], hardLimit);
        } catch (...) {
            failures[client] = std::current_exception();
        }
    };
    const Clock::time_point start = Clock::now();
    {
        // The jthreads join at the end of this block, so the clock and the failures are read only
        // after every client is done.
        std::vector<std::jthread> threads;
        for (std::size_t client = 0; client < failures.size(); ++client)
            threads.emplace_back(converse, client);
    }
    const double seconds = secondsBetween(start, Clock::now());
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    return seconds;
}

StreamRun streamToClose(int fd, std::span<const std::uint8_t> piece, std::uint64_t total,
                        double budget, Clock::time_point hardLimit) {
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer) != 0 ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0)
        fail("socket options");
    StreamRun run;
    const Clock::time_point start = Clock::now();
    const Clock::time_point budgetEnd =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budget));
    // Whole pieces only: a piece of 400 bytes and a total of 1000 write 1200. The piece must not
    // be empty, or the count would never grow and only the budget would end the loop.
    while (run.bytes < total) {
        if (Clock::now() >= budgetEnd) {
            run.cutShort = true;
            break;
        }
        writeAll(fd, piece, hardLimit);
        run.bytes += piece.size();
    }
    if (::shutdown(fd, SHUT_WR) != 0)
        fail("ending the stream");
    waitForClose(fd, hardLimit);
    run.seconds = secondsBetween(start, Clock::now());
    return run;
}

} // namespace bench
