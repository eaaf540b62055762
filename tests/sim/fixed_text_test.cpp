/*
 * Holds sim::fixedText to the digits of snprintf's "%.*f", byte for byte. Two helpers each write a
 * value into a room of N characters, one through each function, and the tests compare the strings
 * they return. The large set of values runs at four precisions in a room of 48; a room of 16 is
 * added for numbers that must be cut.
 */
#include "tools/orvendel-sim/fixed_text.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// printf's own text of `value` in a room of N, cut as the simulator cuts it.
template <std::size_t N> std::string printfText(double value, int decimals) {
    std::array<char, N> room;
    // snprintf returns the length the whole text would need, not what it stored, hence the limit
    // to N - 1 below. 1e30 with six decimals needs 38 characters: in a room of 16, n is 38 and the
    // string takes the 15 that were kept.
    const int n = std::snprintf(room.data(), room.size(), "%.*f", decimals, value);
    return std::string(room.data(), std::min(static_cast<std::size_t>(n), room.size() - 1));
}

template <std::size_t N> std::string fixed(double value, int decimals) {
    std::array<char, N> room;
    return std::string(sim::fixedText(value, decimals, room));
}

// Values of every kind a lock side can take and the edges around them:
// halves that round either way, long fractions, negative and zero ones,
// numbers too long for the room, and not-finite ones.
std::vector<double> chosenValues() {
    // At two decimals 0.125 and 0.375 are exact ties and give 0.12 and 0.38, while 1.005 is stored
    // slightly below its name and gives 1.00.
    std::vector<double> values{0.0,
                               -0.0,
                               1.0,
                               -1.0,
                               3000.0,
                               2000.0999984741211,
                               0.125,
                               0.375,
                               -0.125,
                               2.5,
                               0.0000005,
                               0.0000015,
                               0.0000025,
                               -0.0000005,
                               1e-9,
                               -1e-9,
                               465.66128730773926,
                               -465.665,
                               0.005,
                               0.015,
                               1.005,
                               123456789.123456789,
                               9007199254740993.0,
                               1e21,
                               -1e22,
                               1e40,
                               1.7976931348623157e308,
                               -1.7976931348623157e308,
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               -std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> megahertz(-200000.0, 200000.0);
    std::uniform_int_distribution<int> exponent(-30, 60);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(megahertz(random));
        values.push_back(std::ldexp(megahertz(random), exponent(random)));
        values.push_back(std::bit_cast<double>(random())); // any bit pattern
        // Exact halves of the last place kept: the ties printf rounds to even.
        values.push_back(std::round(megahertz(random) * 1000) / 1000 + 0.005);
        // Multiples of 1/128 are exact in binary, and the odd ones have seven decimals ending in
        // 5: 1/128 is 0.0078125, a true tie at six decimals, and becomes 0.007812.
        values.push_back(std::round(megahertz(random) * 64) / 128);
    }
    return values;
}

} // namespace

TEST(SimFixedText, GivesPrintfsDigitsForEveryValue) {
    std::size_t compared = 0;
    for (const double v : chosenValues()) {
        for (const int decimals : {0, 2, 6, 9}) {
            ASSERT_EQ(fixed<48>(v, decimals), printfText<48>(v, decimals))
                << "bits " << std::bit_cast<std::uint64_t>(v) << ", " << decimals << " decimals";
            ++compared;
        }
    }
    // 34 listed values and 20000 rounds of five make 100034, times four precisions 400136; the
    // floor catches a set that shrinks unnoticed.
    EXPECT_GT(compared, 400000u);
}

TEST(SimFixedText, CutsTooLongNumbersAsPrintfDoes) {
    // 123456789012345.678 needs 22 characters, so a room of 16 keeps just its 15 whole digits and
    // drops the point; 1e300 overruns the room of 48 too.
    for (const double v : {1e30, -1e30, 123456789012345.678, 1e300}) {
        EXPECT_EQ(fixed<16>(v, 6), printfText<16>(v, 6));
        EXPECT_EQ(fixed<48>(v, 6), printfText<48>(v, 6));
    }
    EXPECT_EQ(fixed<48>(3000.0, 6), "3000.000000");
}
