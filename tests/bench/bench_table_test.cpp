// The measurement table's arithmetic and layout.
#include "bench/table/table.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace {

struct FormatCase {
    const char *name;
    std::string text;
    const char *expected;
};

// Shown in the case's test name: stable from run to run.
void PrintTo(const FormatCase &c, std::ostream *os) {
    *os << c.name;
}

class BenchTableFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(BenchTableFormat, ShowsThreeSignificantDigitsAndTheUnit) {
    EXPECT_EQ(GetParam().text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BenchTableFormat,
    testing::Values(FormatCase{"Nanoseconds", bench::formatDuration(812.4e-9), "812 ns"},
                    FormatCase{"Microseconds", bench::formatDuration(3.414e-6), "3.41 µs"},
                    FormatCase{"Milliseconds", bench::formatDuration(0.02751), "27.5 ms"},
                    FormatCase{"Seconds", bench::formatDuration(2.5), "2.50 s"},
                    FormatCase{"Rate", bench::formatRate(73.24e6), "73.2 MB/s"},
                    FormatCase{"SlowRate", bench::formatRate(0.84e6), "0.84 MB/s"},
                    FormatCase{"Megabytes", bench::formatMegabytes(16.83e6), "16.8 MB"},
                    FormatCase{"Ratio", bench::formatRatio(1.074), "1.07×"},
                    FormatCase{"LargeRatio", bench::formatRatio(13.04), "13.0×"},
                    FormatCase{"SmallRatio", bench::formatRatio(0.0234), "0.023×"},
                    FormatCase{"TinyRatio", bench::formatRatio(5.4e-5), "< 0.001×"}),
    [](const testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

TEST(BenchTableMedian, IsTheMiddleValueOrTheMeanOfTheTwoMiddleOnes) {
    EXPECT_EQ(bench::median({3, 1, 2}), 2);
    EXPECT_EQ(bench::median({4, 1, 3, 2}), 2.5);
    EXPECT_EQ(bench::median({7}), 7);
    EXPECT_THROW(bench::median({}), std::logic_error);
}

TEST(BenchTablePrint, AlignsEveryColumnAndSpellsTheResult) {
    const std::vector<bench::Row> rows{
        {"panel", "27.5 ms", "24.1 ms", "1.14×", "≤ 1.15×", bench::Verdict::Pass},
        {"simulator, human", "0.84 MB/s", "2100 MB/s", "0.000×", "≥ 50 MB/s", bench::Verdict::Fail},
        bench::notMeasured("python", "no Qt", "not built")};
    std::ostringstream out;
    bench::printTable(out, rows);

    std::istringstream lines(out.str());
    std::vector<std::string> all;
    std::set<std::size_t> widths;
    for (std::string line; std::getline(lines, line);) {
        all.push_back(line);
        // Display columns: UTF-8 continuation bytes take none.
        std::size_t columns = 0;
        for (char c : line)
            columns += (c & 0xC0) != 0x80;
        widths.insert(columns);
    }
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(widths.size(), 1u) << out.str();
    EXPECT_EQ(all[0].rfind("| figure ", 0), 0u);
    EXPECT_EQ(all[1].find_first_not_of("|-"), std::string::npos);
    EXPECT_NE(all[2].find("| pass "), std::string::npos);
    EXPECT_NE(all[3].find("| FAIL "), std::string::npos);
    EXPECT_NE(all[4].find("| not measured: not built "), std::string::npos);
    EXPECT_NE(all[4].find("| NOT MEASURED "), std::string::npos);
}

TEST(BenchTable, AFigureNotMeasuredFailsEvenACheck) {
    const bench::Row pass{"a", "1", "1", "1×", "≤ 2×", bench::Verdict::Pass};
    const bench::Row info{"b", "1", "", "", "", bench::Verdict::Info};
    const bench::Row missed{"c", "3", "1", "3×", "≤ 2×", bench::Verdict::Fail};
    const bench::Row absent = bench::notMeasured("d", "≤ 2×", "orvendel-sim is missing");
    const struct {
        std::vector<bench::Row> rows;
        bool checkOnly;
        bool fails;
    } cases[] = {
        {{pass, info}, false, false},   {{pass, info}, true, false},
        {{pass, missed}, false, true},  {{pass, missed}, true, false},
        {{pass, absent}, false, true},  {{pass, absent}, true, true},
        {{missed, absent}, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.rows.size()) + " rows, last " + c.rows.back().figure +
                     (c.checkOnly ? ", check only" : ""));
        EXPECT_EQ(bench::tableFails(c.rows, c.checkOnly), c.fails);
    }
}

} // namespace
