#include "tools/orvendel-sim/connection_budget.h"

#include <algorithm>
#include <limits>
#include <sys/resource.h>

namespace sim {

namespace {

// Standard input, output and error, the event loop's wake-up and timer
// descriptors, the signal watcher's pair, the laser file while it is read,
// and a margin for what Qt opens on its own.
constexpr std::uint64_t RESERVED_DESCRIPTORS = 32;

} // namespace

int descriptorsPerConnection(bool heldOpen) {
    return heldOpen ? 2 : 1;
}

int connectionCap(std::uint64_t descriptorLimit, std::size_t listeners, int perConnection) {
    const std::uint64_t kept = RESERVED_DESCRIPTORS + listeners;
    if (descriptorLimit <= kept || listeners == 0 || perConnection <= 0)
        return 1;
    const std::uint64_t share =
        (descriptorLimit - kept) / (listeners * static_cast<std::uint64_t>(perConnection));
    return static_cast<int>(std::clamp<std::uint64_t>(share, 1, MAX_CONNECTIONS));
}

std::uint64_t descriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

} // namespace sim
