// JSON command lines by shape. Commands of one opcode on one listener give
// lines that differ only in their values: the key texts, the name, the
// opcode and the label stay, in the same order. A shape keeps that constant
// text with the places of the values, found once by writing the line with
// every value left out; a command seen for the first time then costs a copy
// of the runs between its values and the values themselves, not a sorted
// object written member by member. Varied RAM loads bring a new frequency
// word, scan or divider in most loads, and so many such commands.
#pragma once

#include "app/core/decode/decoded_command.h"
#include "tools/orvendel-sim/listener_label.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// The places of the values in a shape's text, by what they hold.
enum CommandHole : std::uint8_t {
    OFFSET_HOLE = 0, // the command's offset: left out, for the line cache
    HEX_HOLE = 1,    // the command's bytes
    CONN_HOLE = 2,   // the connection's number
    FIELD_HOLE = 3,  // the first of the command's fields, in their order
};

// What a shape is made from but its values.
struct CommandShapeKey {
    std::uint8_t opcode = 0;
    bool event = false;
    bool withConn = false;
    const char *name = nullptr; // the decoder's own name text
    std::uint8_t fieldCount = 0;
    std::array<const char *, 12> fieldKeys{}; // texts of static storage
    ListenerLabel label;

    bool operator==(const CommandShapeKey &) const = default;
};

struct CommandShape {
    bool set = false;
    CommandShapeKey key;
    std::string text;                  // the line without its values
    std::vector<std::uint32_t> holeAt; // of each value in `text`, in the line's order
    std::vector<std::uint8_t> holeId;  // what each of those holds
};

class CommandShapes {
  public:
    static constexpr std::size_t MAX_FIELDS = 12;
    static constexpr std::size_t MAX_HOLES = FIELD_HOLE + MAX_FIELDS;

    // The kept shape of `key`, or the slot to make it in (not `set`, or of
    // another key).
    CommandShape &slotOf(const CommandShapeKey &key);

  private:
    static constexpr std::size_t SLOTS = 64; // a power of two; opcodes by event and field set
    std::vector<CommandShape> slots_ = std::vector<CommandShape>(SLOTS);
};

} // namespace sim
