/*
 * Turns Child into whole runs: start a program, wait with a limit, and throw when it ends late or
 * badly. A throw also destroys the local Child, which kills and reaps a program that is still
 * running.
 */
#include "bench/table/runs.h"

#include <csignal>
#include <filesystem>
#include <stdexcept>

namespace bench {

namespace {

constexpr double kStopLimitSeconds = 5; // for a program asked to stop

} // namespace

std::string programName(const Launch &launch) {
    return std::filesystem::path(launch.argv.at(0)).filename().string();
}

Finished runToEnd(const Launch &launch, double limitSeconds) {
    Child child(launch);
    // Output is not read here, so a program launched with a pipe could fill it, block in its write
    // and run into the limit.
    const std::optional<Finished> f = child.wait(deadlineIn(limitSeconds));
    if (!f)
        throw std::runtime_error(programName(launch) + " did not end within " +
                                 std::to_string(static_cast<int>(limitSeconds)) + " s");
    if (f->status != 0)
        throw std::runtime_error(programName(launch) + " ended with status " +
                                 std::to_string(f->status));
    return *f;
}

std::string outputOf(Launch launch, double limitSeconds, std::size_t byteLimit,
                     const std::string &what) {
    launch.out = Stream::Pipe;
    Child child(launch);
    // Reading comes before waiting: a program that fills the pipe blocks until someone reads, and
    // would not reach its exit.
    std::string text = child.readAll(deadlineIn(limitSeconds), byteLimit);
    const std::optional<Finished> f = child.wait(deadlineIn(limitSeconds));
    if (!f || f->status != 0)
        throw std::runtime_error(what + " failed");
    return text;
}

Launch simulatorLaunch(const Context &context, std::uint16_t port,
                       const std::vector<std::string> &extra) {
    Launch launch;
    launch.argv = {context.program("orvendel-sim"), "--listen", "127.0.0.1:" + std::to_string(port),
                   "--dds-clock", "1000"};
    launch.argv.insert(launch.argv.end(), extra.begin(), extra.end());
    launch.environment = context.environment;
    launch.out = Stream::Null;
    return launch;
}

// On a child already reaped both calls do nothing. The result of the wait is dropped, so a late
// end raises no error.
void stop(Child &child) {
    child.signal(SIGTERM);
    child.wait(deadlineIn(kStopLimitSeconds)); // else the Child kills it when it goes
}

} // namespace bench
