// The mixing that the simulator's tables of kept lines, key orders and line
// shapes hash their keys with: each part of a key folded in by one multiply.
#pragma once

#include <cstdint>

namespace sim {

constexpr std::uint64_t HASH_MIX = 0x9E3779B97F4A7C15ull; // 2^64 / golden ratio

// `part` folded into the hash `h`.
constexpr std::uint64_t mixed(std::uint64_t h, std::uint64_t part) {
    return (h ^ part) * HASH_MIX;
}

} // namespace sim
