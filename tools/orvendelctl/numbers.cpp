#include "tools/orvendelctl/numbers.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowered(a[i]) != lowered(b[i]))
            return false;
    return true;
}

// Splits off one leading sign; true when it was a minus.
bool takeSign(std::string_view &text) {
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    return negative;
}

// nan, inf or infinity: the digits' reader would also take forms such as
// "nan(1)" that are not ours.
bool parseSpecial(std::string_view text, double *value) {
    const bool negative = takeSign(text);
    double magnitude = 0.0;
    if (equalsIgnoringCase(text, "nan"))
        magnitude = std::numeric_limits<double>::quiet_NaN();
    else if (equalsIgnoringCase(text, "inf") || equalsIgnoringCase(text, "infinity"))
        magnitude = std::numeric_limits<double>::infinity();
    else
        return false;
    *value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

bool parseIntArg(std::string_view text, int *value) {
    const bool negative = takeSign(text);
    if (text.empty() || !std::ranges::all_of(text, isDigit))
        return false;
    // Read as the magnitude's negative so that INT_MIN fits.
    long long magnitude = 0;
    for (char c : text) {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int>::max())
        return false;
    *value = static_cast<int>(signedValue);
    return true;
}

bool parseDoubleArg(std::string_view text, double *value) {
    if (parseSpecial(text, value))
        return true;
    std::string_view digits = text;
    const bool negative = takeSign(digits);
    // The reader below takes no '+' and would take "inf"/"nan": a digit or
    // the decimal point must come first.
    if (digits.empty() || !(isDigit(digits.front()) || digits.front() == '.'))
        return false;
    double magnitude = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                              magnitude, std::chars_format::general);
    // Out of range: overflow, or a number that is not 0 but reads as 0.
    if (error != std::errc() || end != digits.data() + digits.size())
        return false;
    *value = negative ? -magnitude : magnitude;
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string hexBytes(const unsigned char *bytes, int length) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < length; ++i) {
        if (i > 0)
            text += ' ';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}
