// The shortest text that reads back as a double, byte for byte what
// std::to_chars(first, last, value) writes: its shortest digits in fixed or
// scientific notation, whichever is shorter, fixed on a tie. The digits come
// from Dragonbox, which finds them in a fraction of the library's time; a
// JSON line of a varied RAM load holds a new frequency nearly every time.
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <dragonbox/dragonbox.h>
#include <limits>

namespace sim {

// The room the text is written in: the longest text ("-2.2250738585072014e-308",
// 24 bytes) and what its pieces, copied in whole blocks, may write beyond it.
inline constexpr std::size_t SHORTEST_ROOM = 48;

namespace detail {

inline constexpr char DIGIT_PAIRS[] = "00010203040506070809101112131415161718192021222324"
                                      "25262728293031323334353637383940414243444546474849"
                                      "50515253545556575859606162636465666768697071727374"
                                      "75767778798081828384858687888990919293949596979899";

// Writes the four digits of `x` (below 10,000), leading zeros included, at `at`.
inline void fourDigits(char *at, std::uint32_t x) {
    std::memcpy(at, DIGIT_PAIRS + 2 * (x / 100), 2);
    std::memcpy(at + 2, DIGIT_PAIRS + 2 * (x % 100), 2);
}

// The decimal digits of `v`, ending at `end`; returns where they start. Eight
// at a time in 32-bit parts: a 64-bit division by a constant costs about twice
// a 32-bit one, and the two halves of eight digits are written side by side.
inline char *digitsBefore(char *end, std::uint64_t v) {
    constexpr std::uint64_t EIGHT_DIGITS = 100000000;
    while (v >= EIGHT_DIGITS) {
        const auto low = static_cast<std::uint32_t>(v % EIGHT_DIGITS);
        v /= EIGHT_DIGITS;
        end -= 8;
        fourDigits(end, low / 10000);
        fourDigits(end + 4, low % 10000);
    }
    auto u = static_cast<std::uint32_t>(v);
    while (u >= 100) {
        end -= 2;
        std::memcpy(end, DIGIT_PAIRS + 2 * (u % 100), 2);
        u /= 100;
    }
    if (u >= 10) {
        end -= 2;
        std::memcpy(end, DIGIT_PAIRS + 2 * u, 2);
    } else {
        *--end = static_cast<char>('0' + u);
    }
    return end;
}

// The digits are copied in blocks of this size, read from a room that holds
// them at the end of its first DIGITS_BLOCK bytes and as many again after
// them: no call for a copy of a few bytes, whose length is new every time.
constexpr std::size_t DIGITS_BLOCK = 20; // no shortest digits of a double are more
using DigitsRoom = std::array<char, 2 * DIGITS_BLOCK>;

// In fixed notation: `n` digits with the decimal point `point` places after
// the first; the notation is shorter than the scientific one, so at most
// three zeros come before the digits and five after them.
inline char *writeFixed(char *out, const char *digits, int n, int point) {
    if (point <= 0) {
        std::memcpy(out, "0.000", 5);
        std::memcpy(out + 2 - point, digits, DIGITS_BLOCK);
        return out + 2 - point + n;
    }
    std::memcpy(out, digits, DIGITS_BLOCK);
    if (point < n) {
        std::memcpy(out + point + 1, digits + point, DIGITS_BLOCK); // the fraction, moved on
        out[point] = '.';
        return out + n + 1;
    }
    std::memcpy(out + n, "00000", 5);
    return out + point;
}

inline char *writeScientific(char *out, const char *digits, int n, int exponent) {
    out[0] = digits[0];
    if (n > 1) {
        out[1] = '.';
        std::memcpy(out + 2, digits + 1, DIGITS_BLOCK);
        out += n + 1;
    } else {
        ++out;
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int e = exponent < 0 ? -exponent : exponent;
    if (e >= 100)
        *out++ = static_cast<char>('0' + e / 100);
    std::memcpy(out, DIGIT_PAIRS + 2 * (e % 100), 2);
    return out + 2;
}

} // namespace detail

// Writes the text of `value` at `out`, which has SHORTEST_ROOM bytes, and
// returns its end.
inline char *writeShortest(char *out, double value) {
    // Zero, subnormals, not-finite values and those from 2^53 up, whose fixed
    // text is their exact whole value rather than padded digits, are the
    // library's: none of them is a frequency or a step.
    const double magnitude = std::fabs(value);
    if (!(magnitude >= std::numeric_limits<double>::min() && magnitude < 0x1p53))
        return std::to_chars(out, out + SHORTEST_ROOM, value).ptr;
    const auto decimal = jkj::dragonbox::to_decimal(value, jkj::dragonbox::policy::sign::ignore);
    if (value < 0)
        *out++ = '-';
    detail::DigitsRoom room;
    char *const digitsEnd = room.data() + detail::DIGITS_BLOCK;
    const char *digits = detail::digitsBefore(digitsEnd, decimal.significand);
    const int n = static_cast<int>(digitsEnd - digits);
    const int point = decimal.exponent + n; // the decimal point's place after the first digit
    const int exponent = point - 1;
    const int exponentLength = (exponent <= -100 || exponent >= 100) ? 3 : 2;
    const int scientificLength = n + (n > 1 ? 1 : 0) + 2 + exponentLength;
    const int fixedLength = point <= 0 ? 2 - point + n : (point < n ? n + 1 : point);
    if (fixedLength <= scientificLength)
        return detail::writeFixed(out, digits, n, point);
    return detail::writeScientific(out, digits, n, exponent);
}

} // namespace sim
