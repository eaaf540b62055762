// The simulator writes its JSON Lines itself; Qt's JSON writer, which wrote
// them before, is the reference for every byte.
#include "tools/orvendel-sim/json_text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace sim;

namespace {

// QJsonObject keeps its keys sorted and Compact adds no white space, so the reference is one line
// whose key order does not depend on the order of insertion.
std::string qtText(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string ourNumber(double value) {
    std::string text;
    appendJsonObject(text, {{"v", value}});
    return text;
}

// Qt writes null for NaN and the infinities, since JSON has no number for them, so those cases
// expect null and not digits.
std::string qtNumber(double value) {
    return qtText(QJsonObject{{"v", value}});
}

// The name also becomes part of the generated test's name, so it must be unique in the list and
// free of spaces and punctuation.
struct NumberCase {
    const char *name;
    double value;
};

// Shown by name in test listings, so that a case's name stays the same from run to run.
void PrintTo(const NumberCase &c, std::ostream *os) {
    *os << c.name;
}

class JsonNumbers : public ::testing::TestWithParam<NumberCase> {};

} // namespace

TEST_P(JsonNumbers, WrittenAsQtWritesThem) {
    EXPECT_EQ(ourNumber(GetParam().value), qtNumber(GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(
    Values, JsonNumbers,
    ::testing::Values(
        NumberCase{"Frequency", 93.75}, NumberCase{"Tenth", 0.1}, NumberCase{"Thousand", 1000.0},
        NumberCase{"Million", 1e6}, NumberCase{"LargestExactInteger", 9007199254740992.0},
        NumberCase{"PastExactIntegers", 1e16},
        NumberCase{"HugeWithAllDigits", 12345678901234567890.0}, NumberCase{"Huge", 1e21},
        NumberCase{"TenThousandth", 1e-4}, NumberCase{"SmallWithDigits", 0.0001234},
        NumberCase{"SweepStep", 2.3283064365386963e-07}, NumberCase{"NegativeZero", -0.0},
        NumberCase{"Negative", -5.5}, NumberCase{"Tiniest", 5e-324},
        NumberCase{"NotANumber", std::numeric_limits<double>::quiet_NaN()},
        NumberCase{"Infinite", std::numeric_limits<double>::infinity()}),
    [](const ::testing::TestParamInfo<NumberCase> &info) { return std::string(info.param.name); });

TEST(JsonNumbersAtRandom, AgreeWithQtAcrossMagnitudes) {
    std::mt19937_64 random(20261216); // fixed: the same values on every run
    for (int i = 0; i < 20000; ++i) {
        // The engine's output is reduced with % and not with a standard distribution, whose
        // results may differ between libraries. The mantissa runs from 0 to 99999999 and the
        // exponent from -100 to 99.
        const double mantissa = static_cast<double>(random() % 100000000);
        const int exponent = static_cast<int>(random() % 200) - 100;
        double value = std::ldexp(mantissa, exponent);
        // Every third value is scaled by a power of ten instead of two. The remainder keeps the
        // exponent's sign, so the power runs from -24 to 24: an exponent of -30 gives -5, and a
        // mantissa of 1234 becomes 0.01234.
        if (i % 3 == 0)
            value = mantissa * std::pow(10.0, exponent % 25);
        if (random() % 2)
            value = -value;
        ASSERT_EQ(ourNumber(value), qtNumber(value)) << "value " << value;
    }
}

TEST(JsonStrings, EscapedAsQtEscapesThem) {
    // The place of the first escape varies: the backslash after 0123456 is byte 8, the control
    // after 01234567 byte 9, the tab byte 10 and the quote after "sixteen plain by" byte 17. A hex
    // escape in C++ runs on through the hex digits that follow it, so the space in "\x1f a" has to
    // stay.
    const char *const texts[] = {"plain",
                                 "quote \" and backslash \\",
                                 "slash /",
                                 "\b\f\n\r\t",
                                 "\x01\x1f end",
                                 "delete \x7f",
                                 "\xC3\xA9t\xC3\xA9",
                                 "next line \xC2\x85",
                                 "line separator \xE2\x80\xA8",
                                 "sixteen plain by\"tes, then a quote",
                                 "0123456\\ a backslash as the eighth byte",
                                 "01234567\x1f a control just past eight bytes",
                                 "a long text with no escape at all, only letters and spaces",
                                 "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 \x7f high bytes pass \x0A",
                                 "tiny\\",
                                 "ten bytes\t",
                                 "eight by",
                                 ""};
    for (const char *text : texts) {
        std::string ours;
        appendJsonObject(ours, {{"s", std::string_view(text)}});
        EXPECT_EQ(ours, qtText(QJsonObject{{"s", QString::fromUtf8(text)}})) << text;
    }
}

TEST(JsonObjects, KeysInOrderAndTheLaterValueWins) {
    const std::uint8_t bytes[] = {0xC1, 0xA5, 0x00, 0x18};
    // The key event comes twice and only its false may remain, at the place the sorted keys give
    // it: big, conn, event, freqMHz, hex, kind, word.
    std::string ours;
    appendJsonObject(ours, {{"kind", std::string_view("command")},
                            {"word", std::int64_t{402653184}},
                            {"event", true},
                            {"big", std::int64_t{-9007199254740993}},
                            {"event", false},
                            {"hex", HexText{bytes}},
                            {"conn", std::int64_t{3}},
                            {"freqMHz", 93.75}});
    QJsonObject qt;
    qt.insert("kind", "command");
    qt.insert("word", qint64{402653184});
    qt.insert("event", true);
    // This is -(2^53 + 1), which no double holds exactly, so its digits survive only if integers
    // are kept as integers.
    qt.insert("big", qint64{-9007199254740993});
    qt.insert("event", false);
    qt.insert("hex", "C1 A5 00 18");
    qt.insert("conn", 3);
    qt.insert("freqMHz", 93.75);
    EXPECT_EQ(ours, qtText(qt));
}

TEST(JsonObjects, AHoleTellsWhereItsValueGoes) {
    std::string text = "prefix ";
    // Counted from the start of the whole string, prefix included: 7 characters of prefix and 21
    // of {"name":"x","offset": make 28. The number inserted there completes the object.
    std::size_t holeAt = 0;
    appendJsonObject(
        text,
        {{"opcode", std::int64_t{165}}, {"offset", JsonHole{}}, {"name", std::string_view("x")}},
        &holeAt);
    text.insert(holeAt, "16");
    EXPECT_EQ(text, "prefix {\"name\":\"x\",\"offset\":16,\"opcode\":165}");
}
