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

// A key's first eight bytes as one number that sorts as they do: keys mostly
// differ within them, and a compare of two numbers is far cheaper than one of
// texts. Keys are sorted by it first, then by the rest.
constexpr std::uint64_t keySortPrefix(std::string_view key) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return prefix;
}

// One member of an object being written; the texts it refers to must outlive
// the write.
struct JsonMember {
    using Value = std::variant<bool, std::int64_t, double, std::string_view, HexText, JsonHole,
                               JsonNumberText>;
    std::string_view key;
    Value value;
};

// Where an object's keys come from: texts that stay where they lie for the
// whole run (string literals), or texts that may change in place.
enum class JsonKeys { Changing, Lasting };

// The key orders of the objects written so far, by their keys: the lines of
// a kind come with the same keys again and again, and finding their order
// again costs more than writing them.
class JsonKeyOrders {
  public:
    // A found order: the members to write, in key order, and the text that
    // goes before each one's value (`{"key":` for the first, `,"key":` after).
    struct Order {
        std::span<const std::uint32_t> members;
        std::string_view keyTexts;
        std::span<const std::uint32_t> keyTextEnds; // of each member's text in keyTexts
    };
    // The order of `members` by key (stable), found again or worked out.
    Order orderOf(const std::vector<JsonMember> &members, JsonKeys keys = JsonKeys::Changing);

  private:
    struct Entry {
        bool set = false;
        std::vector<std::string> keys;
        std::vector<std::string_view> places; // the Lasting keys themselves, else empty
        std::vector<std::uint32_t> order;
        std::string keyTexts;
        std::vector<std::uint32_t> keyTextEnds;
    };
    void workOut(Entry &e, const std::vector<JsonMember> &members, JsonKeys keys);

    // More than the shapes of line: a command's keys depend on its opcode, a
    // state's on the settings made. Entries are found by a hash of the keys.
    static constexpr std::size_t ENTRIES = 128; // a power of two
    std::array<Entry, ENTRIES> entries_;
};

// Writes `members` as one compact object in key order (keys are the
// simulator's own names and are written as they are); when a key comes twice
// the later value is the one written. The place of a
// JsonHole's value goes to `holeAt[id]`. With `orders`, the order of keys seen
// before is taken from there.
void appendJsonObject(std::string &out, const std::vector<JsonMember> &members,
                      std::size_t *holeAt = nullptr, JsonKeyOrders *orders = nullptr,
                      JsonKeys keys = JsonKeys::Changing);

template <class Out> class BasicLineWriter;
class OutputBuffer;
using LineWriter = BasicLineWriter<std::string>;
using BufferWriter = BasicLineWriter<OutputBuffer>;

// The same texts through a line writer with room for them: hex pairs (three
// bytes a byte).
void writeHexText(LineWriter &w, std::span<const std::uint8_t> bytes);
void writeHexText(BufferWriter &w, std::span<const std::uint8_t> bytes);
// A JSON string, quotes and escapes included (at most six bytes a byte and two).
void writeJsonStringText(LineWriter &w, std::string_view text);
void writeJsonStringText(BufferWriter &w, std::string_view text);

// `text` is UTF-8; it is written as it is, escapes aside.
void appendJsonString(std::string &out, std::string_view text);
void appendJsonNumber(std::string &out, double value);
// The room a JSON number's text is written in: a double's shortest text in
// either notation, or a whole number's digits, and the blocks of the former.
inline constexpr std::size_t JSON_NUMBER_ROOM = 48;
// Writes the JSON text of `value` at `out`, which has JSON_NUMBER_ROOM bytes,
// and returns its end.
char *writeJsonNumber(char *out, double value);
void appendInteger(std::string &out, std::int64_t value);
void appendHex(std::string &out, std::span<const std::uint8_t> bytes);

} // namespace sim
