/*
 * Turns bytes into spaced hex pairs and such text back into bytes. The writer always gives upper
 * case, while the reader takes either case and any run of white space, or none, between pairs, so
 * written text reads back to the same bytes.
 */
#include "app/core/hex_text.h"

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::string hexPairs(const unsigned char *bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(size * 3);
    for (std::size_t i = 0; i < size; ++i) {
        if (i != 0)
            out.push_back(' ');
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return out;
}

std::optional<std::vector<unsigned char>> parseHexPairs(std::string_view text) {
    std::vector<unsigned char> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (isSpace(text[i])) {
            ++i;
            continue;
        }
        // A lone last digit, as in "C0 A", refuses the whole text.
        if (i + 1 >= text.size())
            return std::nullopt;
        const int hi = hexDigit(text[i]);
        const int lo = hexDigit(text[i + 1]);
        // White space is no digit either, so a split pair such as "C 0" fails here.
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}
