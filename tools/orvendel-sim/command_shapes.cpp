/*
 * Hashes a shape key to one fixed slot without probing, so colliding keys share it and the caller
 * must compare keys.
 */
#include "tools/orvendel-sim/command_shapes.h"

namespace sim {

CommandShape &CommandShapes::slotOf(const CommandShapeKey &key) {
    constexpr std::uint64_t MIX = 0x9E3779B97F4A7C15ull; // 2^64 / golden ratio
    std::uint64_t h = (std::uint64_t{key.opcode} << 16) | (std::uint64_t{key.event} << 8) |
                      std::uint64_t{key.fieldCount};
    // The first field's key counts by its address, not its text.
    h = (h ^ (key.fieldCount > 0 ? reinterpret_cast<std::uintptr_t>(key.fieldKeys[0]) : 0)) * MIX;
    return slots_[static_cast<std::size_t>(h ^ (h >> 29)) & (SLOTS - 1)];
}

} // namespace sim
