// A double with a fixed count of decimals, as printf's "%.*f" writes it.
// The lock side of every started sequence is written this way, and printf's
// general machinery cost more than the rest of the simulator's work on it.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace sim {

// `value` with `decimals` places, as printf's "%.*f" writes it into `room`
// (cut to its size): std::to_chars in fixed form with a precision gives the
// same exact digits at a fraction of printf's cost; what does not fit, and
// what is not finite, goes to printf itself.
template <std::size_t N>
inline std::string_view fixedText(double value, int decimals, std::array<char, N> &room) {
    if (std::isfinite(value)) {
        const auto [end, ec] = std::to_chars(room.data(), room.data() + room.size() - 1, value,
                                             std::chars_format::fixed, decimals);
        if (ec == std::errc{})
            return {room.data(), static_cast<std::size_t>(end - room.data())};
    }
    const int n = std::snprintf(room.data(), room.size(), "%.*f", decimals, value);
    if (n <= 0)
        return {};
    return {room.data(), std::min(static_cast<std::size_t>(n), room.size() - 1)};
}

} // namespace sim
