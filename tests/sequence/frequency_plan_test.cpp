// The frequency plan: divider search from every starting index, the band
// edges, and the DDS frequency that follows the search.
#include "app/core/frequency_plan.h"
#include "devicelib/liberrors.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

const std::string kRangeMessage = "FREQ Set to low or high ERROR\n";

struct PlanCase {
    int startIndex;
    double frequency;
    int result;
    int finalIndex;
    double dds; // calcFreq(frequency) after the search
    bool rejected;
};

class FrequencyPlan : public ::testing::TestWithParam<PlanCase> {
  protected:
    void SetUp() override { LibErrors.count = 0; }
    void TearDown() override { dividerIndex = 0; }
};

// "Index0At2400_5MHz": the starting index and the frequency, which together
// tell the cases apart.
std::string planCaseName(const ::testing::TestParamInfo<PlanCase> &info) {
    const PlanCase &c = info.param;
    std::string frequency = std::to_string(std::abs(c.frequency));
    frequency.erase(frequency.find_last_not_of('0') + 1);
    if (frequency.back() == '.')
        frequency.pop_back();
    std::replace(frequency.begin(), frequency.end(), '.', '_');
    return "Index" + std::to_string(c.startIndex) + "At" + (c.frequency < 0 ? "Minus" : "") +
           frequency + "MHz";
}

TEST_P(FrequencyPlan, SearchMovesTheSharedIndex) {
    const PlanCase &c = GetParam();
    dividerIndex = c.startIndex;
    EXPECT_EQ(checkDividerSetting(c.frequency), c.result);
    EXPECT_EQ(dividerIndex, c.finalIndex);
    EXPECT_DOUBLE_EQ(calcFreq(c.frequency), c.dds);
    if (c.rejected) {
        ASSERT_EQ(LibErrors.count, 1);
        EXPECT_EQ(std::string(LibErrors.messages[0]), kRangeMessage);
    } else {
        EXPECT_EQ(LibErrors.count, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FromIndexZero, FrequencyPlan,
    ::testing::Values(
        PlanCase{0, 200.0, 0, 0, 12.5, false}, PlanCase{0, 199.9, 0, 0, 12.49375, true},
        PlanCase{0, 2400.0, 0, 0, 150.0, false}, PlanCase{0, 2400.5, 2, 1, 75.015625, false},
        PlanCase{0, 3000.0, 2, 1, 93.75, false}, PlanCase{0, 4000.0, 2, 1, 125.0, false},
        PlanCase{0, 4000.1, 4, 2, 62.5015625, false}, PlanCase{0, 6400.0, 4, 2, 100.0, false},
        PlanCase{0, 6400.1, 0, 0, 400.00625, true},
        // A negative value is below the plan; calcFreq takes |f|.
        PlanCase{0, -3000.0, 0, 0, 187.5, true}),
    planCaseName);

INSTANTIATE_TEST_SUITE_P(FromOtherIndices, FrequencyPlan,
                         ::testing::Values(
                             // Downward: 300 < 800, then 300 < 400, fits at divider 1.
                             PlanCase{2, 300.0, 1, 0, 18.75, false},
                             // Already fits: no divider command, the index stays.
                             PlanCase{1, 3000.0, 0, 1, 93.75, false},
                             // Downward by one: 700 < 800 fits divider 2.
                             PlanCase{2, 700.0, 2, 1, 21.875, false},
                             // Upward from 1 to 2.
                             PlanCase{1, 5000.0, 4, 2, 78.125, false},
                             // A rejected frequency leaves a non-zero index where it was.
                             PlanCase{2, 100.0, 0, 2, 1.5625, true}),
                         planCaseName);

TEST(FrequencyPlanNaN, NotANumberIsRejectedAndLeavesTheIndex) {
    LibErrors.count = 0;
    dividerIndex = 1;
    EXPECT_EQ(checkDividerSetting(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(dividerIndex, 1);
    ASSERT_EQ(LibErrors.count, 1);
    EXPECT_EQ(std::string(LibErrors.messages[0]), kRangeMessage);
    dividerIndex = 0;
}

} // namespace
