/*
 * Copies a text byte by byte and swaps control characters for visible escapes. printable() builds
 * a new string through appendPrintable(), which adds to the caller's string and keeps what it
 * already holds.
 */
#include "tools/orvendel-sim/printable.h"

namespace sim {

namespace {

constexpr unsigned char DEL = 0x7F;
constexpr unsigned char C1_LEAD = 0xC2; // UTF-8 lead byte of U+0080 to U+00BF
constexpr unsigned char C1_LAST = 0x9F; // the last C1 control, U+009F

void appendEscaped(std::string &out, unsigned codePoint) {
    static constexpr char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[(codePoint >> 4) & 0xF];
    out += digits[codePoint & 0xF];
}

} // namespace

void appendPrintable(std::string &out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == DEL) {
            appendEscaped(out, byte);
            continue;
        }
        // Zero stands for "no byte follows", so a 0xC2 at the very end is copied as it is.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // U+0085 arrives as C2 85 and becomes \x85; C2 A9 lies above the range and is kept.
        if (byte == C1_LEAD && next >= 0x80 && next <= C1_LAST) {
            appendEscaped(out, next);
            ++i;
            continue;
        }
        out += text[i];
    }
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendPrintable(out, text);
    return out;
}

} // namespace sim
