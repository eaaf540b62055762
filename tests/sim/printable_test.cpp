/*
 * Runs printable() over a table of texts and compares each result with the expected one. Control
 * characters must come out as \x and two hex digits, while other text, accents included, passes
 * through unchanged.
 */
#include "tools/orvendel-sim/printable.h"

#include <gtest/gtest.h>

using sim::printable;

namespace {

struct PrintableCase {
    const char *name;
    const char *text;
    const char *shown;
};

// Shown by name in test listings, so that a case's name stays the same from run to run.
void PrintTo(const PrintableCase &c, std::ostream *os) {
    *os << c.name;
}

class Printable : public ::testing::TestWithParam<PrintableCase> {};

} // namespace

TEST_P(Printable, ControlCharactersAreShownAsHex) {
    EXPECT_EQ(printable(GetParam().text), GetParam().shown);
}

// In UTF-8 the controls U+0080 to U+009F are C2 80 to C2 9F and are shown by code point, so C2 85
// becomes \x85. U+00A0 is the first one past that range and stays. A backslash is not escaped, so
// the result cannot be turned back into the original without doubt.
INSTANTIATE_TEST_SUITE_P(
    Texts, Printable,
    ::testing::Values(PrintableCase{"Plain", "Cooler 780", "Cooler 780"},
                      PrintableCase{"LineBreak", "Cooler\n[laser 1] forged",
                                    "Cooler\\x0A[laser 1] forged"},
                      PrintableCase{"CarriageReturn", "a\rb", "a\\x0Db"},
                      PrintableCase{"Tab", "a\tb", "a\\x09b"},
                      PrintableCase{"TerminalEscape", "\x1b[2J", "\\x1B[2J"},
                      PrintableCase{"Delete", "a\x7f", "a\\x7F"},
                      PrintableCase{"NextLine", "a\xC2\x85z", "a\\x85z"},
                      PrintableCase{"LastC1Control", "\xC2\x9F", "\\x9F"},
                      PrintableCase{"NoBreakSpaceStays", "a\xC2\xA0z", "a\xC2\xA0z"},
                      PrintableCase{"AccentStays", "R\xC3\xA9glage", "R\xC3\xA9glage"},
                      PrintableCase{"BackslashStays", "a\\x0A", "a\\x0A"}),
    [](const ::testing::TestParamInfo<PrintableCase> &info) {
        return std::string(info.param.name);
    });
