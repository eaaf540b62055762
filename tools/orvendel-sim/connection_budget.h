// How many connections each listener may hold open within the process's
// descriptor limit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

// The most connections a listener may hold, with --max-connections or by
// default: beyond any descriptor limit.
inline constexpr int MAX_CONNECTIONS = 1000000;

// Descriptors a connection holds: its socket, and with --close-delay or
// --reset-after-read a second one that keeps our side open past Qt's close.
int descriptorsPerConnection(bool heldOpen);

// The per-listener cap that `descriptorLimit` allows for `listeners`
// listeners, after the room kept for the listeners themselves, standard
// input, output and error, and the event loop's own descriptors. At least 1.
int connectionCap(std::uint64_t descriptorLimit, std::size_t listeners, int perConnection);

// The process's soft RLIMIT_NOFILE; a very large number when it is unlimited.
std::uint64_t descriptorLimit();

} // namespace sim
