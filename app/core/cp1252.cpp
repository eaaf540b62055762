/*
 * Converts text between Windows-1252 and UTF-8, one character at a time by way of its Unicode
 * number. Going to UTF-8 cannot be refused, since each of the 256 bytes has a table entry. The way
 * back stops at the first malformed sequence or character without a byte, and the result tells the
 * two apart.
 */
#include "app/core/cp1252.h"

#include <array>
#include <cstdint>

namespace {

// Characters of the bytes 0x80 to 0x9F; every other byte is the character of
// the same number (ASCII below, Latin-1 above).
constexpr char32_t kRow80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

constexpr std::array<char32_t, 256> makeTable() {
    std::array<char32_t, 256> t{};
    // Byte 0x80 takes 0x20AC from the row, while 0xE9 lies outside it and stays 0xE9.
    for (std::size_t b = 0; b < t.size(); ++b)
        t[b] = (b >= 0x80 && b < 0xA0) ? kRow80[b - 0x80] : static_cast<char32_t>(b);
    return t;
}

constexpr std::array<char32_t, 256> kTable = makeTable();

// The lead byte tells the length and each later byte carries six bits: 0x20AC becomes E2 82 AC. No
// table entry reaches the four-byte branch.
void appendUtf8(std::string &out, char32_t c) {
    const auto put = [&out](std::uint32_t v) { out.push_back(static_cast<char>(v)); };
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 0x80) {
        put(u);
    } else if (u < 0x800) {
        put(0xC0 | (u >> 6));
        put(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        put(0xE0 | (u >> 12));
        put(0x80 | ((u >> 6) & 0x3F));
        put(0x80 | (u & 0x3F));
    } else {
        put(0xF0 | (u >> 18));
        put(0x80 | ((u >> 12) & 0x3F));
        put(0x80 | ((u >> 6) & 0x3F));
        put(0x80 | (u & 0x3F));
    }
}

// One character from the front of `s`; its length in `used`. None for a
// malformed sequence: overlong forms, surrogates and values past U+10FFFF
// included.
std::optional<char32_t> nextUtf8(std::string_view s, std::size_t &used) {
    // `s` must not be empty; the loop in utf8ToCp1252 sees to that.
    const auto lead = static_cast<unsigned char>(s[0]);
    std::size_t n = 0;
    std::uint32_t c = 0;
    // The smallest number that needs this many bytes. C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    std::uint32_t least = 0;
    if (lead < 0x80) {
        used = 1;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        n = 2;
        c = lead & 0x1Fu;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3;
        c = lead & 0x0Fu;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4;
        c = lead & 0x07u;
        least = 0x10000;
    } else {
        return std::nullopt;
    }
    // Has to come before the loop, which reads up to s[n - 1].
    if (s.size() < n)
        return std::nullopt;
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (b & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    used = n;
    return static_cast<char32_t>(c);
}

} // namespace

char32_t cp1252ToUnicode(unsigned char byte) {
    return kTable[byte];
}

std::optional<unsigned char> unicodeToCp1252(char32_t character) {
    // Characters 0x80 to 0x9F are left to the search: 0x81 is found there as itself, but 0x80 is
    // not in the row and has no byte.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<unsigned char>(character);
    for (std::size_t i = 0; i < std::size(kRow80); ++i)
        if (kRow80[i] == character)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char b : bytes)
        appendUtf8(out, cp1252ToUnicode(static_cast<unsigned char>(b)));
    return out;
}

Cp1252Text utf8ToCp1252(std::string_view utf8) {
    Cp1252Text r;
    std::size_t at = 0;
    while (at < utf8.size()) {
        std::size_t used = 0;
        const std::optional<char32_t> c = nextUtf8(utf8.substr(at), used);
        // Leaving `refused` empty is what marks malformed input; `bytes` still holds what was
        // converted before it.
        if (!c)
            return r;
        const std::optional<unsigned char> b = unicodeToCp1252(*c);
        if (!b) {
            r.refused = std::string(utf8.substr(at, used));
            return r;
        }
        r.bytes.push_back(static_cast<char>(*b));
        ++r.characters;
        at += used;
    }
    r.ok = true;
    return r;
}
