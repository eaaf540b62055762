// JSON texts written straight into a line, byte for byte as Qt's compact
// JSON writer gives them, so that the simulator's JSON Lines read the same as
// they always have: keys sorted, doubles in their shortest form (integral
// values below 2^53 as integers), non-finite numbers as null, and only the
// quote, the backslash and control characters escaped.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sim {

// Raw bytes written as upper-case hex pairs: "C1 A5 00".
struct HexText {
    std::span<const std::uint8_t> bytes;
};

// A value left out of the text: its place goes to the caller's `holeAt[id]`,
// who fills it in later (a command's line is the same each time but for its
// offset; a state line but for its two counts).
struct JsonHole {
    std::size_t id = 0;
};

// A number's text made beforehand, written as it is.
struct JsonNumberText {
    std::string_view text;
};

// One member of an object being written; the texts it refers to must outlive
// the write.
struct JsonMember {
    using Value = std::variant<bool, std::int64_t, double, std::string_view, HexText, JsonHole,
                               JsonNumberText>;
    std::string_view key;
    Value value;
};

// The key orders of the last few objects written: the lines of a kind come
// with the same keys again and again, and finding their order again costs
// more than writing them.
class JsonKeyOrders {
  public:
    // The order of `members` by key (stable), found again or worked out.
    std::span<const std::uint32_t> orderOf(const std::vector<JsonMember> &members);

  private:
    struct Entry {
        std::vector<std::string> keys;
        std::vector<std::uint32_t> order;
    };
    static constexpr std::size_t ENTRIES = 8; // more than the kinds of line
    std::array<Entry, ENTRIES> entries_;
    std::size_t next_ = 0; // the entry to be written over next
};

// Writes `members` as one compact object in key order (keys are the
// simulator's own names and are written as they are); when a key comes twice
// the later value is the one written. The place of a
// JsonHole's value goes to `holeAt[id]`. With `orders`, the order of keys seen
// before is taken from there.
void appendJsonObject(std::string &out, const std::vector<JsonMember> &members,
                      std::size_t *holeAt = nullptr, JsonKeyOrders *orders = nullptr);

// `text` is UTF-8; it is written as it is, escapes aside.
void appendJsonString(std::string &out, std::string_view text);
void appendJsonNumber(std::string &out, double value);
void appendInteger(std::string &out, std::int64_t value);
void appendHex(std::string &out, std::span<const std::uint8_t> bytes);

} // namespace sim
