#include "tools/orvendel-sim/json_text.h"
#include "tools/orvendel-sim/number_texts.h"
#include "tools/orvendel-sim/shortest_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string libraryText(double value) {
    char room[64];
    return std::string(room, std::to_chars(room, room + sizeof room, value).ptr);
}

std::string shortText(double value) {
    char room[sim::SHORTEST_ROOM];
    return std::string(room, sim::writeShortest(room, value));
}

// Counts the values whose text differs from the library's, naming the first
// few.
int mismatches(const std::vector<double> &values) {
    int wrong = 0;
    for (const double v : values) {
        if (shortText(v) == libraryText(v))
            continue;
        if (++wrong <= 5)
            ADD_FAILURE() << "bits " << std::hex << std::bit_cast<std::uint64_t>(v) << ": "
                          << shortText(v) << " instead of " << libraryText(v);
    }
    return wrong;
}

// The values each side of `v`, one and two steps away.
void addNeighbours(std::vector<double> &values, double v) {
    double down = v;
    double up = v;
    for (int i = 0; i < 2; ++i) {
        down = std::nextafter(down, -INFINITY);
        up = std::nextafter(up, INFINITY);
        values.push_back(down);
        values.push_back(up);
    }
    values.push_back(v);
}

} // namespace

// Where one notation gives way to the other, where the digits grow or lose
// one, at the limits of the fast way and beyond them.
TEST(ShortestText, EdgesOfEachNotationAndOfTheRange) {
    std::vector<double> values{0.0,
                               -0.0,
                               INFINITY,
                               -INFINITY,
                               std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::max(),
                               -std::numeric_limits<double>::max(),
                               0x1p53,
                               -0x1p53,
                               0x1p53 - 1,
                               3000.0,
                               2000.0999984741211,
                               465.66128730773926,
                               0.1,
                               0.3,
                               1.0 / 3,
                               123456789.123456789,
                               5e-324,
                               9007199254740991.0};
    for (int e = -320; e <= 310; ++e) {
        for (const double digits : {1.0, 1.5, 9.0, 9.999, 1.2345678901234567}) {
            const double v = digits * std::pow(10.0, e);
            addNeighbours(values, v);
            addNeighbours(values, -v);
        }
    }
    for (int e = -1074; e <= 1023; ++e)
        addNeighbours(values, std::ldexp(1.0, e));
    addNeighbours(values, std::numeric_limits<double>::min());
    EXPECT_EQ(mismatches(values), 0);
}

// Every kind of double at random: any bit pattern, the frequencies and steps
// a DDS makes of its tuning words, and short decimals as an operator types
// them.
TEST(ShortestText, RandomValuesOfEveryKind) {
    std::mt19937_64 random(20270105);
    std::vector<double> values;
    for (int i = 0; i < 300000; ++i) {
        const double v = std::bit_cast<double>(random());
        if (!std::isnan(v))
            values.push_back(v);
    }
    for (int i = 0; i < 300000; ++i) {
        const std::uint64_t word = random() >> 16; // a 48-bit tuning word
        values.push_back(static_cast<double>(word) * 1000.0 / 0x1p48);
        values.push_back(-static_cast<double>(word >> (i % 40)) / 0x1p32);
    }
    std::uniform_int_distribution<std::int64_t> typed(0, 99999999);
    for (int i = 0; i < 300000; ++i)
        values.push_back(static_cast<double>(typed(random)) / std::pow(10.0, i % 12));
    EXPECT_EQ(mismatches(values), 0);
}

// Values asked for again and again from a pool larger than the texts kept,
// so that they drive each other out: every text is its own value's, and the
// last four asked for stay valid, as a line's writer relies on.
TEST(NumberTexts, EachTextIsItsValuesOwnAndTheLastFourStayValid) {
    using Form = sim::NumberTexts::Form;
    std::mt19937_64 random(7);
    std::vector<double> pool;
    for (int i = 0; i < 700; ++i)
        pool.push_back(static_cast<double>(random() >> 20) / 0x1p28 * (i % 2 ? -1 : 1));
    pool.push_back(0.0);
    pool.push_back(-0.0);
    pool.push_back(3000.0);
    const auto expected = [](double v, Form form) {
        std::string text;
        if (form == Form::Json)
            sim::appendJsonNumber(text, v);
        else
            text = libraryText(v);
        return text;
    };
    sim::NumberTexts texts;
    struct Asked {
        std::string_view view;
        std::string text;
    };
    std::deque<Asked> lastFour;
    int wrong = 0;
    for (int i = 0; i < 20000; ++i) {
        const double v = pool[random() % pool.size()];
        const Form form = random() % 3 == 0 ? Form::Plain : Form::Json;
        const std::string_view view = texts.text(v, form);
        wrong += view != expected(v, form);
        lastFour.push_back({view, expected(v, form)});
        if (lastFour.size() > 4)
            lastFour.pop_front();
        for (const Asked &a : lastFour)
            wrong += a.view != a.text;
    }
    EXPECT_EQ(wrong, 0);
}
