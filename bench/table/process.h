// Child processes of the driver: started with posix_spawn, watched through a
// pidfd so that the moment of exit is seen without polling, and always
// reaped: a child still running when its owner goes away is killed.
#pragma once

#include "bench/table/clock.h"
#include "platform/posix/unique_fd.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

enum class Stream { Null, Inherit, Pipe };

struct Launch {
    std::vector<std::string> argv;        // argv[0]: a path, or a name looked up in PATH
    std::vector<std::string> environment; // the whole environment, "NAME=value"
    std::string workingDirectory;         // empty: the driver's
    Stream out = Stream::Null;
    Stream err = Stream::Inherit;
};

struct Finished {
    int status = -1;        // exit status, or 128 + signal
    double wallSeconds = 0; // from just before the spawn to the exit
    double cpuSeconds = 0;  // user + system time of the child
};

class Child {
  public:
    // Throws std::runtime_error when the program cannot be started.
    explicit Child(const Launch &launch);
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child();

    Clock::time_point started() const { return started_; }

    // One line of standard output (Stream::Pipe), without its line break;
    // nothing when the output ends or the deadline passes first.
    std::optional<std::string> readLine(Clock::time_point deadline);
    // Standard output to its end, at most `limit` bytes.
    std::string readAll(Clock::time_point deadline, std::size_t limit);

    // Waits for the exit; nothing when the deadline passes first.
    std::optional<Finished> wait(Clock::time_point deadline);
    bool running() const { return pid_ > 0 && !finished_; }
    void signal(int signo);

  private:
    // Waits until the deadline for output and takes one piece of it (or its
    // end); false when nothing came in time.
    bool readPiece(Clock::time_point deadline);
    pid_t pid_ = -1;
    UniqueFd pidfd_;
    UniqueFd out_;
    std::string pending_; // read but not yet returned as a line
    bool outEnded_ = false;
    bool finished_ = false;
    Clock::time_point started_;
};

// The driver's environment with `overrides` ("NAME=value") put in.
std::vector<std::string> environmentWith(const std::vector<std::string> &overrides);

} // namespace bench
