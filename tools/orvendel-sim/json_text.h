// JSON texts written straight into a line, byte for byte as Qt's compact
// JSON writer gives them, so that the simulator's JSON Lines read the same as
// they always have: keys sorted, doubles in their shortest form (integral
// values below 2^53 as integers), non-finite numbers as null, and only the
// quote, the backslash and control characters escaped.
#pragma once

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

// A value left out of the text: its place is told to the caller, who fills
// it in later (a command's line is the same each time but for its offset).
struct JsonHole {};

// One member of an object being written; the texts it refers to must outlive
// the write.
struct JsonMember {
    using Value = std::variant<bool, std::int64_t, double, std::string_view, HexText, JsonHole>;
    std::string_view key;
    Value value;
};

// Writes `members` as one compact object in key order (keys are the
// simulator's own names and are written as they are); when a key comes twice
// the later value is the one written. The place of a
// JsonHole's value goes to `holeAt`.
void appendJsonObject(std::string &out, const std::vector<JsonMember> &members,
                      std::size_t *holeAt = nullptr);

// `text` is UTF-8; it is written as it is, escapes aside.
void appendJsonString(std::string &out, std::string_view text);
void appendJsonNumber(std::string &out, double value);
void appendInteger(std::string &out, std::int64_t value);
void appendHex(std::string &out, std::span<const std::uint8_t> bytes);

} // namespace sim
