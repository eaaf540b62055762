// The driver's side of the loopback figures: finding a free port, reaching a
// server that is still starting, and streaming a payload to it.
#pragma once

#include "bench/table/clock.h"
#include "platform/posix/unique_fd.h"

#include <cstdint>
#include <span>
#include <vector>

namespace bench {

// A port on 127.0.0.1 that was free a moment ago (bound to port 0, then
// released), for servers that take their port on the command line.
std::uint16_t freeLoopbackPort();

// Connects to 127.0.0.1:port, trying again while the server is not yet
// listening. Throws std::runtime_error when the deadline passes first.
UniqueFd connectWhenListening(std::uint16_t port, Clock::time_point deadline);

struct StreamRun {
    std::uint64_t bytes = 0; // written, all of which the server read
    double seconds = 0;      // from the first write to the server's close
    bool cutShort = false;   // the budget ended the stream before `total`
};

// Writes `piece` over and over until `total` bytes, or until `budget`
// seconds have passed (then stops at a whole piece), ends the stream and
// waits until the server has read everything and closed. Throws
// std::runtime_error on a failed write or when `hardLimit` passes.
StreamRun streamToClose(int fd, std::span<const std::uint8_t> piece, std::uint64_t total,
                        double budget, Clock::time_point hardLimit);

// One conversation per action, as the core holds them: connect, write the
// action's bytes, end the stream, wait for the server's close; `count`
// actions, taking `actions` round, on `clients` threads at once (several
// scripts or lasers at a time). The seconds from the first connect to the
// last close. Throws std::runtime_error on a failed step or when `hardLimit`
// passes.
double actionsToClose(std::uint16_t port, const std::vector<std::vector<std::uint8_t>> &actions,
                      std::size_t count, int clients, Clock::time_point hardLimit);

} // namespace bench
