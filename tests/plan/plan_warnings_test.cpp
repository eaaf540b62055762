// Warnings of a scan: outside the chosen divider's band (start, requested end,
// real end), a real span more than 1 % off, and a scan that ends at 0 MHz.
// None of them stops the list from being sent.
#include "plan_cases.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

struct WarningCase {
    const char *name;
    PlanSetting setting;
    Lines warnings;
};

class PlanWarnings : public ::testing::TestWithParam<WarningCase> {};

TEST_P(PlanWarnings, WarnsWithoutRefusing) {
    const WarningCase &c = GetParam();
    const SettingPlan plan = planSetting(planLaser(), c.setting);
    EXPECT_TRUE(plan.accepted);
    EXPECT_EQ(plan.fields.size(), 0u);
    EXPECT_EQ(plan.warnings, c.warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Scans, PlanWarnings,
    ::testing::Values(
        // 15.625 MHz over 1 ms: step 536, 0.16 % short.
        WarningCase{"NoneWhenCloseAndInBand", ddsScan(3000, 3500, 1), {}},
        WarningCase{"SpanOff",
                    ddsScan(3000, 3500, 100),
                    {"real span 465.661287 MHz is -6.87 % off the requested 500 MHz"}},
        // Only the larger magnitude picks the divider.
        WarningCase{"StartBelowBand",
                    ddsScan(300, 3000, 100),
                    {"start 300 MHz lies outside the 400 to 4000 MHz band of divider 2",
                     "real span 2607.703209 MHz is -3.42 % off the requested 2700 MHz"}},
        // delta 0.537 gives interval 1: the span nearly doubles past 4000 MHz.
        WarningCase{"RealEndPastBand",
                    ddsScan(3500, 3900, 800),
                    {"real end 4245.05806 MHz lies outside the 400 to 4000 MHz band of divider 2",
                     "real span 745.05806 MHz is +86.26 % off the requested 400 MHz"}},
        WarningCase{"NegativeBand",
                    ddsScan(-300, -3000, 100),
                    {"start -300 MHz lies outside the -4000 to -400 MHz band of divider 2",
                     "real span -2607.703209 MHz is -3.42 % off the requested -2700 MHz"}},
        // Span 0.66 % short: no span warning.
        WarningCase{"EndsAtZero",
                    ddsScan(3000, 0, 100),
                    {"requested end 0 MHz lies outside the 400 to 4000 MHz band of divider 2",
                     "real end 19.767761 MHz lies outside the 400 to 4000 MHz band of divider 2",
                     "the scan ends at 0 MHz, where nothing can be locked"}},
        WarningCase{"RealEndPastZero",
                    ddsScan(3000, 200, 10000),
                    {"requested end 200 MHz lies outside the 400 to 4000 MHz band of divider 2",
                     "real end -104.408577 MHz lies outside the 400 to 4000 MHz band of divider 2",
                     "real span -3104.408577 MHz is +10.87 % off the requested -2800 MHz",
                     "the real end -104.408577 MHz lies past 0 MHz"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PlanWarningsByMode, ConstantFrequencyNeverWarns) {
    for (double freq : {200.0, 2400.0, 2400.5, 6400.0, -3000.0}) {
        const SettingPlan plan = planSetting(planLaser(), constant(freq));
        EXPECT_TRUE(plan.accepted) << freq;
        EXPECT_EQ(plan.warnings, Lines{}) << freq;
    }
}

} // namespace
