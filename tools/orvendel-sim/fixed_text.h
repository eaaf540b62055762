// A double with a fixed count of decimals, as printf's "%.*f" writes it.
// The lock side of every started sequence is written this way, and printf's
// general machinery cost more than the rest of the simulator's work on it.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace sim {

namespace detail {

// The most decimals the exact path below takes: 10^9 keeps the scaled
// mantissa within 83 bits.
constexpr int FAST_DECIMALS = 9;

// `v` / 10^decimals (decimals up to FAST_DECIMALS), by a constant for each:
// a division by a number known only when it runs takes several times as long.
inline std::uint64_t byPowerOfTen(std::uint64_t v, int decimals) {
    switch (decimals) {
    case 0:
        return v;
    case 1:
        return v / 10;
    case 2:
        return v / 100;
    case 3:
        return v / 1000;
    case 4:
        return v / 10000;
    case 5:
        return v / 100000;
    case 6:
        return v / 1000000;
    case 7:
        return v / 10000000;
    case 8:
        return v / 100000000;
    default:
        return v / 1000000000;
    }
}

// `value` with `decimals` places into [out, end), from its exact binary
// form: value = m x 2^e, so value x 10^decimals = m x 10^decimals / 2^-e,
// whose quotient is the digits and whose remainder tells the rounding (to
// nearest, ties to even, as printf and std::to_chars do it). Null when the
// value is outside what this path takes (whole numbers of 2^52 and more,
// digits beyond 64 bits, decimals above FAST_DECIMALS) or the room is short.
inline char *writeFixedExact(char *out, char *end, double value, int decimals) {
    if (decimals < 0 || decimals > FAST_DECIMALS)
        return nullptr;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int shift = 1075 - (biased == 0 ? 1 : biased); // -e
    if (biased == 0x7FF || shift <= 0)
        return nullptr;
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    __extension__ using Wide = unsigned __int128;     // the scaled mantissa takes 83 bits
    const Wide scaled = static_cast<Wide>(m) * scale; // below 2^83
    Wide q = 0;
    if (shift < 100) { // else the scaled value is far below one half: it rounds to 0
        q = scaled >> shift;
        const Wide rest = scaled & ((Wide{1} << shift) - 1);
        const Wide half = Wide{1} << (shift - 1);
        if (rest > half || (rest == half && (q & 1) != 0))
            ++q;
    }
    if (q >> 64 != 0)
        return nullptr;
    const auto digits = static_cast<std::uint64_t>(q);
    const std::uint64_t wholePart = byPowerOfTen(digits, decimals);
    if ((bits >> 63) != 0) {
        if (out == end)
            return nullptr;
        *out++ = '-'; // printf keeps the sign of a negative value that rounds to zero
    }
    const auto whole = std::to_chars(out, end, wholePart);
    if (whole.ec != std::errc{})
        return nullptr;
    out = whole.ptr;
    if (decimals == 0)
        return out;
    if (end - out < decimals + 1)
        return nullptr;
    *out++ = '.';
    auto part = static_cast<std::uint32_t>(digits - wholePart * scale); // below 10^9
    for (int i = decimals - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + part % 10);
        part /= 10;
    }
    return out + decimals;
}

} // namespace detail

// `value` with `decimals` places, as printf's "%.*f" writes it into `room`
// (cut to its size), at a small part of printf's cost: exactly from the
// double's binary form for the values a lock side takes, else by
// std::to_chars in fixed form with a precision, which gives the same exact
// digits; what does not fit, and what is not finite, goes to printf itself.
template <std::size_t N>
inline std::string_view fixedText(double value, int decimals, std::array<char, N> &room) {
    char *const last = room.data() + room.size() - 1;
    if (char *end = detail::writeFixedExact(room.data(), last, value, decimals))
        return {room.data(), static_cast<std::size_t>(end - room.data())};
    if (std::isfinite(value)) {
        const auto [end, ec] =
            std::to_chars(room.data(), last, value, std::chars_format::fixed, decimals);
        if (ec == std::errc{})
            return {room.data(), static_cast<std::size_t>(end - room.data())};
    }
    const int n = std::snprintf(room.data(), room.size(), "%.*f", decimals, value);
    if (n <= 0)
        return {};
    return {room.data(), std::min(static_cast<std::size_t>(n), room.size() - 1)};
}

} // namespace sim
