#include "tools/orvendel-sim/json_text.h"

#include "tools/orvendel-sim/hash_mix.h"
#include "tools/orvendel-sim/line_writer.h"
#include "tools/orvendel-sim/shortest_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace sim {

namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";
constexpr double EXACT_INTEGER_LIMIT = 9007199254740992.0; // 2^53: every integer below is exact

// The escape of one byte, or nothing when it stands for itself.
std::string_view shortEscape(char c) {
    switch (c) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        return {};
    }
}

constexpr std::array<bool, 256> ESCAPED = [] {
    std::array<bool, 256> table{};
    for (std::size_t c = 0; c < 0x20; ++c)
        table[c] = true;
    table['"'] = table['\\'] = true;
    return table;
}();

bool needsEscape(char c) {
    return ESCAPED[static_cast<unsigned char>(c)];
}

void appendEscape(std::string &out, char c) {
    if (const std::string_view e = shortEscape(c); !e.empty()) {
        out += e;
        return;
    }
    const auto u = static_cast<unsigned char>(c);
    out += "\\u00";
    out += HEX_DIGITS[u >> 4];
    out += HEX_DIGITS[u & 0xF];
}

// The shortest digits that read back as `value`, in fixed notation: `digits`
// with the decimal point `point` places from their start (may be <= 0 or
// beyond their end).
template <class Out> void appendFixed(Out &out, std::string_view digits, int point) {
    const int count = static_cast<int>(digits.size());
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point < count) {
        out += digits.substr(0, static_cast<std::size_t>(point));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(point));
    } else {
        out += digits;
        out.append(static_cast<std::size_t>(point - count), '0');
    }
}

// Shortest round-trip digits in whichever notation is shorter, fixed on a tie,
// for a value from 2^53 up: its fixed text is its digits padded with zeros,
// not the whole number to_chars writes.
template <class Out> void appendLargeShortest(Out &out, double value) {
    std::array<char, 40> sci;
    const auto end =
        std::to_chars(sci.data(), sci.data() + sci.size(), value, std::chars_format::scientific)
            .ptr;
    std::string_view text(sci.data(), static_cast<std::size_t>(end - sci.data()));
    if (text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    std::array<char, 24> digitBuffer;
    std::size_t count = 0;
    for (const char c : text.substr(0, e))
        if (c != '.')
            digitBuffer[count++] = c;
    int exponent = 0;
    const char *expStart = text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0);
    std::from_chars(expStart, text.data() + text.size(), exponent);
    const std::string_view digits(digitBuffer.data(), count);
    const int point = exponent + 1;
    const int n = static_cast<int>(count);
    const int fixedLength = point <= 0 ? 2 - point + n : (point < n ? n + 1 : point);
    if (fixedLength <= static_cast<int>(text.size()))
        appendFixed(out, digits, point);
    else
        out += text;
}

// A few dozen bytes on the stack, written with the calls of a std::string:
// a double's text is made here and copied into the line at once.
class NumberSink {
  public:
    NumberSink &operator+=(char c) {
        bytes_[size_++] = c;
        return *this;
    }
    NumberSink &operator+=(std::string_view text) {
        std::memcpy(bytes_.data() + size_, text.data(), text.size());
        size_ += text.size();
        return *this;
    }
    void append(std::size_t count, char c) {
        std::memset(bytes_.data() + size_, c, count);
        size_ += count;
    }
    std::string_view view() const { return {bytes_.data(), size_}; }

  private:
    std::array<char, 48> bytes_; // a double in either notation, sign and point included
    std::size_t size_ = 0;
};

// A whole number JSON shows without a point: every integer up to 2^53 is
// exact.
bool exactInteger(double value) {
    return std::trunc(value) == value && std::fabs(value) <= EXACT_INTEGER_LIMIT;
}

template <class W> void writeJsonNumberTo(W &w, double value) {
    std::array<char, JSON_NUMBER_ROOM> text;
    w.text(std::string_view(text.data(), writeJsonNumber(text.data(), value)));
}

// Where a member goes: its key's sort prefix and its place among the members.
struct SortEntry {
    std::uint64_t prefix;
    std::size_t index;
};

// Stable, and quick on the few dozen members of an object.
void sortByKey(const std::vector<JsonMember> &members, std::span<SortEntry> order) {
    const auto before = [&members](const SortEntry &a, const SortEntry &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix; // most keys differ within their first eight bytes
        return members[a.index].key < members[b.index].key;
    };
    for (std::size_t i = 0; i < order.size(); ++i) {
        const SortEntry moving{keySortPrefix(members[i].key), i};
        std::size_t j = i;
        for (; j > 0 && before(moving, order[j - 1]); --j)
            order[j] = order[j - 1];
        order[j] = moving;
    }
}

// The most a string takes written: every byte a \u00XX escape, and quotes.
constexpr std::size_t ESCAPE_ROOM = 6;
// A double written in either notation stays well within this.
constexpr std::size_t DOUBLE_ROOM = 48;

// The high bit of each byte of `word` that is a zero byte, and maybe of bytes
// above one: zero exactly when no byte is.
std::uint64_t zeroBytes(std::uint64_t v) {
    constexpr std::uint64_t ONES = 0x0101010101010101ull;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ull;
    return (v - ONES) & ~v & HIGHS;
}

// Nonzero exactly when a byte of `word` must be escaped.
std::uint64_t escapeBits(std::uint64_t word) {
    constexpr std::uint64_t ONES = 0x0101010101010101ull;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ull;
    const std::uint64_t below20 = (word - 0x20 * ONES) & ~word & HIGHS;
    return below20 | zeroBytes(word ^ ('"' * ONES)) | zeroBytes(word ^ ('\\' * ONES));
}

// Whether nothing in `text` is to be escaped: the words' findings are joined
// and tested once, the last word overlapping the one before.
bool plainText(std::string_view text) {
    constexpr std::size_t WORD = sizeof(std::uint64_t);
    const std::size_t n = text.size();
    if (n < WORD)
        return std::none_of(text.begin(), text.end(), needsEscape);
    std::uint64_t found = 0;
    std::uint64_t word = 0;
    for (std::size_t i = 0; i + WORD <= n; i += WORD) {
        std::memcpy(&word, text.data() + i, WORD);
        found |= escapeBits(word);
    }
    std::memcpy(&word, text.data() + n - WORD, WORD);
    return (found | escapeBits(word)) == 0;
}

// Texts are mostly plain, and are then copied whole; others are passed over
// eight bytes at a time up to each escape.
template <class W> void writeJsonString(W &w, std::string_view text) {
    w.ch('"');
    if (plainText(text)) {
        w.text(text);
        w.ch('"');
        return;
    }
    std::size_t plainFrom = 0;
    constexpr std::size_t WORD = sizeof(std::uint64_t);
    for (std::size_t i = 0; i < text.size(); ++i) {
        for (std::uint64_t word; i + WORD <= text.size(); i += WORD) {
            std::memcpy(&word, text.data() + i, WORD);
            if (escapeBits(word) != 0)
                break;
        }
        if (i >= text.size())
            break;
        if (!needsEscape(text[i]))
            continue;
        w.text(text.substr(plainFrom, i - plainFrom));
        if (const std::string_view e = shortEscape(text[i]); !e.empty()) {
            w.text(e);
        } else {
            const auto u = static_cast<unsigned char>(text[i]);
            w.text("\\u00");
            w.ch(HEX_DIGITS[u >> 4]);
            w.ch(HEX_DIGITS[u & 0xF]);
        }
        plainFrom = i + 1;
    }
    w.text(text.substr(plainFrom));
    w.ch('"');
}

// The two hex digits of each byte value, in order, as a command's bytes are
// shown.
constexpr std::array<char, 512> HEX_PAIRS = [] {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<char, 512> pairs{};
    for (std::size_t b = 0; b < 256; ++b) {
        pairs[2 * b] = digits[b >> 4];
        pairs[2 * b + 1] = digits[b & 0xF];
    }
    return pairs;
}();

// Through a pointer of its own, a pair at a time: a byte written through the
// writer's might be the writer, which would be read again for each.
template <class W> void writeHex(W &w, std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return;
    char *at = w.place(3 * bytes.size() - 1);
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i, at += 3) {
        std::memcpy(at, HEX_PAIRS.data() + 2 * bytes[i], 2);
        at[2] = ' ';
    }
    std::memcpy(at, HEX_PAIRS.data() + 2 * bytes.back(), 2);
}

// The most a member's value takes written.
struct ValueRoom {
    std::size_t operator()(bool) const { return 5; }
    std::size_t operator()(std::int64_t) const { return LineWriter::NUMBER_ROOM; }
    std::size_t operator()(double) const { return DOUBLE_ROOM; }
    std::size_t operator()(std::string_view s) const { return ESCAPE_ROOM * s.size() + 2; }
    std::size_t operator()(HexText h) const { return 3 * h.bytes.size() + 2; }
    std::size_t operator()(JsonHole) const { return 0; }
    std::size_t operator()(JsonNumberText n) const { return n.text.size(); }
};

template <class W> struct ValueWriter {
    W &w;
    std::size_t *holeAt;
    void operator()(bool b) const { w.text(b ? "true" : "false"); }
    void operator()(std::int64_t i) const { w.integer(i); }
    void operator()(double d) const { writeJsonNumberTo(w, d); }
    void operator()(std::string_view s) const { writeJsonString(w, s); }
    void operator()(HexText h) const {
        w.ch('"');
        writeHex(w, h.bytes);
        w.ch('"');
    }
    void operator()(JsonHole h) const {
        if (holeAt)
            holeAt[h.id] = w.written();
    }
    void operator()(JsonNumberText n) const { w.text(n.text); }
};

// Keys are the simulator's own names: letters only, nothing to escape.
std::size_t objectRoom(const std::vector<JsonMember> &members) {
    std::size_t room = 2;
    for (const JsonMember &m : members)
        room += m.key.size() + 4 + std::visit(ValueRoom{}, m.value);
    return room;
}

} // namespace

namespace {

// Lasting keys are told apart by where they lie; others by their bytes.
std::uint64_t keysHash(const std::vector<JsonMember> &members, JsonKeys keys) {
    std::uint64_t h = members.size();
    for (const JsonMember &m : members) {
        std::uint64_t part = m.key.size();
        if (keys == JsonKeys::Lasting) {
            part ^= reinterpret_cast<std::uintptr_t>(m.key.data());
        } else {
            for (const char c : m.key)
                part = part * 131 + static_cast<unsigned char>(c);
        }
        h = mixed(h, part);
    }
    return h ^ (h >> 29);
}

bool sameKeyTexts(const std::vector<std::string> &kept, const std::vector<JsonMember> &members) {
    return std::equal(kept.begin(), kept.end(), members.begin(), members.end(),
                      [](const std::string &k, const JsonMember &m) { return k == m.key; });
}

// A Lasting key at the same place and of the same size is the same text.
bool samePlaces(const std::vector<std::string_view> &kept, const std::vector<JsonMember> &members) {
    if (kept.size() != members.size())
        return false;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i].data() != members[i].key.data() || kept[i].size() != members[i].key.size())
            return false;
    return true;
}

} // namespace

JsonKeyOrders::Order JsonKeyOrders::orderOf(const std::vector<JsonMember> &members, JsonKeys keys) {
    Entry &e = entries_[keysHash(members, keys) & (ENTRIES - 1)];
    const bool found = e.set && e.keys.size() == members.size() &&
                       ((keys == JsonKeys::Lasting && samePlaces(e.places, members)) ||
                        sameKeyTexts(e.keys, members));
    if (!found)
        workOut(e, members, keys);
    return Order{e.order, e.keyTexts, e.keyTextEnds};
}

void JsonKeyOrders::workOut(Entry &e, const std::vector<JsonMember> &members, JsonKeys keys) {
    std::vector<SortEntry> sorted(members.size());
    sortByKey(members, sorted);
    e.set = true;
    e.keys.clear();
    e.places.clear();
    e.order.clear();
    e.keyTexts.clear();
    e.keyTextEnds.clear();
    for (const JsonMember &m : members) {
        e.keys.emplace_back(m.key);
        if (keys == JsonKeys::Lasting)
            e.places.push_back(m.key);
    }
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const std::size_t index = sorted[i].index;
        if (i + 1 < sorted.size() && members[sorted[i + 1].index].key == members[index].key)
            continue; // a later value replaces this one
        e.keyTexts += e.order.empty() ? "{\"" : ",\"";
        e.keyTexts += members[index].key;
        e.keyTexts += "\":";
        e.keyTextEnds.push_back(static_cast<std::uint32_t>(e.keyTexts.size()));
        e.order.push_back(static_cast<std::uint32_t>(index));
    }
}

namespace {

template <class W>
void writeMembers(W &w, const std::vector<JsonMember> &members, const JsonKeyOrders::Order &order,
                  std::size_t *holeAt) {
    if (order.members.empty())
        w.ch('{');
    std::uint32_t keyFrom = 0;
    for (std::size_t i = 0; i < order.members.size(); ++i) {
        const JsonMember &m = members[order.members[i]];
        w.text(order.keyTexts.substr(keyFrom, order.keyTextEnds[i] - keyFrom));
        keyFrom = order.keyTextEnds[i];
        std::visit(ValueWriter<W>{w, holeAt}, m.value);
    }
    w.ch('}');
}

} // namespace

void appendJsonObject(std::string &out, const std::vector<JsonMember> &members, std::size_t *holeAt,
                      JsonKeyOrders *orders, JsonKeys keys) {
    if (!orders) {
        JsonKeyOrders once; // no orders kept: worked out for this object alone
        return appendJsonObject(out, members, holeAt, &once, keys);
    }
    const JsonKeyOrders::Order order = orders->orderOf(members, keys);
    LineWriter w(out, objectRoom(members));
    writeMembers(w, members, order, holeAt);
}

void writeHexText(LineWriter &w, std::span<const std::uint8_t> bytes) {
    writeHex(w, bytes);
}

void writeHexText(BufferWriter &w, std::span<const std::uint8_t> bytes) {
    writeHex(w, bytes);
}

void writeJsonStringText(LineWriter &w, std::string_view text) {
    writeJsonString(w, text);
}

void writeJsonStringText(BufferWriter &w, std::string_view text) {
    writeJsonString(w, text);
}

void appendHex(std::string &out, std::span<const std::uint8_t> bytes) {
    LineWriter w(out, 3 * bytes.size());
    writeHex(w, bytes);
}

void appendJsonString(std::string &out, std::string_view text) {
    out += '"';
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!needsEscape(text[i]))
            continue;
        out.append(text, plainFrom, i - plainFrom);
        appendEscape(out, text[i]);
        plainFrom = i + 1;
    }
    out.append(text, plainFrom, text.size() - plainFrom);
    out += '"';
}

void appendInteger(std::string &out, std::int64_t value) {
    if (value >= 0 && value < 10) { // flags, indexes, counts: most numbers have one digit
        out += static_cast<char>('0' + value);
        return;
    }
    std::array<char, 24> buffer;
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    out.append(buffer.data(), end);
}

char *writeJsonNumber(char *out, double value) {
    if (!std::isfinite(value)) {
        std::memcpy(out, "null", 4);
        return out + 4;
    }
    if (exactInteger(value)) // -0 too is written "0"
        return std::to_chars(out, out + JSON_NUMBER_ROOM, static_cast<std::int64_t>(value)).ptr;
    if (std::fabs(value) < EXACT_INTEGER_LIMIT) {
        // Below 2^53 a value that is not whole has its point among its
        // digits, and to_chars' shortest form makes this very choice itself.
        return writeShortest(out, value);
    }
    NumberSink text;
    appendLargeShortest(text, value);
    std::memcpy(out, text.view().data(), text.view().size());
    return out + text.view().size();
}

void appendJsonNumber(std::string &out, double value) {
    std::array<char, JSON_NUMBER_ROOM> text;
    out.append(text.data(), writeJsonNumber(text.data(), value));
}

} // namespace sim
