// JSON state lines by shape, as command lines: the keys a state line shows
// depend on which settings have been made, and a varied run brings the same
// few sets of keys with new values in almost every line. A shape keeps the
// line's constant text with the places of its values.
#pragma once

#include "tools/orvendel-sim/listener_label.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// The places of a state line's values in a shape's text, by what they hold.
enum StateHole : std::uint8_t {
    STATE_CONN_HOLE = 0,  // the connection's number
    STATE_VALUE_HOLE = 1, // the first of the model's values, in their order
};

struct StateShapeKey {
    bool withConn = false;
    std::uint8_t valueCount = 0;
    std::array<const char *, 24> valueKeys{}; // texts of static storage
    ListenerLabel label;

    bool operator==(const StateShapeKey &) const = default;
};

struct StateShape {
    bool set = false;
    StateShapeKey key;
    std::string text;                  // the line without its values
    std::vector<std::uint32_t> holeAt; // of each value in `text`, in the line's order
    std::vector<std::uint8_t> holeId;  // what each of those holds
};

class StateShapes {
  public:
    static constexpr std::size_t MAX_VALUES = 24;

    // The kept shape of `key`, or the slot to make it in.
    StateShape &slotOf(const StateShapeKey &key) {
        constexpr std::uint64_t MIX = 0x9E3779B97F4A7C15ull; // 2^64 / golden ratio
        std::uint64_t h = key.valueCount;
        for (std::size_t i = 0; i < key.valueCount; ++i)
            h = (h ^ reinterpret_cast<std::uintptr_t>(key.valueKeys[i])) * MIX;
        return slots_[static_cast<std::size_t>(h ^ (h >> 29)) & (SLOTS - 1)];
    }

  private:
    static constexpr std::size_t SLOTS = 16; // a power of two; sets of settings made
    std::vector<StateShape> slots_ = std::vector<StateShape>(SLOTS);
};

} // namespace sim
