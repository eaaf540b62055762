// Running the programs under measurement: one whole run of a program, and
// the simulator as a peer.
#pragma once

#include "bench/table/figures.h"
#include "bench/table/process.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Runs a program to its end; throws std::runtime_error when it does not end
// within `limitSeconds` or ends with a status other than 0.
Finished runToEnd(const Launch &launch, double limitSeconds);

// Runs a program to its end and gives its standard output, at most
// `byteLimit` bytes; the reading and then the wait each have `limitSeconds`.
// Throws std::runtime_error("<what> failed") when it does not end in time or
// ends with a status other than 0.
std::string outputOf(Launch launch, double limitSeconds, std::size_t byteLimit,
                     const std::string &what);

// The simulator listening on 127.0.0.1:port with a 1000 MHz DDS clock, its
// lines going to /dev/null; `extra` adds options (--jsonl ...).
Launch simulatorLaunch(const Context &context, std::uint16_t port,
                       const std::vector<std::string> &extra);

// Asks a running program to stop (SIGTERM) and waits a little for it.
void stop(Child &child);

// "orvendelctl" and the like, for messages.
std::string programName(const Launch &launch);

} // namespace bench
