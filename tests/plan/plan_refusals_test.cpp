// Refusals: for every message the build records, the value it concerns and
// what would pass for this laser. The messages are the RAM load's own.
#include "app/core/plan_json.h"
#include "app/core/plan_text.h"
#include "plan_cases.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>

// GoogleTest finds this by argument-dependent lookup, which searches the namespace of PlanRefusal.
// Inside the unnamed namespace below it would not be found, and a failed comparison would not
// print the three texts this way.
void PrintTo(const PlanRefusal &r, std::ostream *os) {
    *os << "{" << r.field << ", \"" << r.message << "\", \"" << r.range << "\"}";
}

namespace {

using Lines = std::vector<std::string>;
using Fields = std::vector<PlanRefusal>;

// The message texts are compared whole, so spelling and line breaks count. This one ends with a
// line break, while kBadScan and kDacScan do not.
const char kRange[] = "FREQ Set to low or high ERROR\n";
const char kBadFreq[] = "Unnaceptable Frequency or Profile Setting\n";
const char kAcrossZero[] = "Fatal Error cannot ramp across zero\n";
const char kBadScan[] = "Bad Scan Setting";
const char kScanRate[] = "Max DDS Scan rate exceeded\n";
const char kBadCp[] = "Bad CP Current Setting\n";
const char kDacScan[] = "DAC Scanning not yet complete";

// With a 1000 MHz clock the range has no gaps; a 200 MHz clock leaves only parts of it, as the
// FreqPastHalfClock row shows.
const char kLockAt1000[] = "200 to 6400 MHz, either sign";
// The start of 3000 MHz fixes both limits: the end must keep its sign or be 0, and must differ
// from it because a span of 0 is refused.
const char kEndFrom3000[] = "0 to 6400 MHz, other than 3000";
// 15.625 MHz at the DDS: 100 MHz/ms gives the low bound, an interval of
// 65535 update periods per step the high one (15.625 x 2^51 / 10^9 ms).
const char kTimeFor500[] = "from 0.15625 to below 35184372.088832 ms";

// One refused plan. messages is the build's complete list; fields has an entry for each pair of
// message and value to blame, so the two lists can differ in length.
struct RefusalCase {
    const char *name;
    LaserProperty laser;
    PlanSetting setting;
    Lines messages;
    Fields fields;
};

class PlanRefusals : public ::testing::TestWithParam<RefusalCase> {};

// Both lists are compared whole and in order, so an extra, missing or swapped entry fails.
TEST_P(PlanRefusals, NamesTheFieldAndWhatWouldPass) {
    const RefusalCase &c = GetParam();
    const SettingPlan plan = planSetting(c.laser, c.setting);
    EXPECT_FALSE(plan.accepted);
    EXPECT_EQ(plan.messages, c.messages);
    EXPECT_EQ(plan.fields, c.fields);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PlanRefusals,
    ::testing::Values(
        RefusalCase{"FreqBelowRange",
                    planLaser(),
                    constant(150),
                    {kRange},
                    {{"freq", kRange, kLockAt1000}}},
        RefusalCase{"FreqZero",
                    planLaser(),
                    constant(0),
                    {kRange, kBadFreq},
                    {{"freq", kRange, kLockAt1000}, {"freq", kBadFreq, kLockAt1000}}},
        // With a 200 MHz clock the DDS frequency must stay below 100 MHz.
        RefusalCase{"FreqPastHalfClock",
                    planLaser(200),
                    constant(2000),
                    {kBadFreq},
                    {{"freq", kBadFreq,
                      "200 to below 1600, above 2400 to below 3200 and above 4000 to below 6400 "
                      "MHz, either sign"}}},
        RefusalCase{"ClockZero",
                    planLaser(0),
                    constant(3000),
                    {kBadFreq},
                    {{"freq", kBadFreq, "none with a DDS clock of 0 MHz"}}},
        // A clock this large truncates every tuning word of the bands to 0.
        RefusalCase{"ClockHuge",
                    planLaser(1e300),
                    constant(3000),
                    {kBadFreq},
                    {{"freq", kBadFreq, "none with a DDS clock of 1e+300 MHz"}}},
        RefusalCase{"ClockInfinite",
                    planLaser(std::numeric_limits<double>::infinity()),
                    constant(3000),
                    {kBadFreq},
                    {{"freq", kBadFreq, "none with a DDS clock of inf MHz"}}},
        RefusalCase{"LowStartAndEnd",
                    planLaser(),
                    ddsScan(100, 150, 100),
                    {kRange},
                    {{"freq", kRange, kLockAt1000}}},
        RefusalCase{"EndPastRange",
                    planLaser(),
                    ddsScan(3000, 7000, 100),
                    {kRange},
                    {{"endFreq", kRange, kEndFrom3000}}},
        RefusalCase{
            "BothPastRange",
            planLaser(),
            ddsScan(7000, 8000, 100),
            {kRange},
            {{"freq", kRange, kLockAt1000},
             {"endFreq", kRange, "none while the lock frequency lies outside 200 to 6400 MHz"}}},
        RefusalCase{"EndAcrossZero",
                    planLaser(),
                    ddsScan(3000, -3000, 100),
                    {kAcrossZero},
                    {{"endFreq", kAcrossZero, kEndFrom3000}}},
        RefusalCase{"NegativeEndAcrossZero",
                    planLaser(),
                    ddsScan(-3000, 3500, 100),
                    {kAcrossZero},
                    {{"endFreq", kAcrossZero, "-6400 to 0 MHz, other than -3000"}}},
        RefusalCase{"EndEqualsStart",
                    planLaser(),
                    ddsScan(3000, 3000, 100),
                    {kBadScan},
                    {{"endFreq", kBadScan, kEndFrom3000}}},
        RefusalCase{"ScanTimeZero",
                    planLaser(),
                    ddsScan(3000, 3500, 0),
                    {kBadScan},
                    {{"scanTime", kBadScan, kTimeFor500}}},
        RefusalCase{"ScanTooFast",
                    planLaser(),
                    ddsScan(3000, 3500, 0.1),
                    {kScanRate},
                    {{"scanTime", kScanRate, kTimeFor500}}},
        // 4 x 10^7 ms: delta 1.34e-5, an interval of 74505 would not fit.
        RefusalCase{"ScanTooSlow",
                    planLaser(),
                    ddsScan(3000, 3500, 4e7),
                    {kBadScan},
                    {{"scanTime", kBadScan, kTimeFor500}}},
        RefusalCase{"EndAndTimeBoth",
                    planLaser(),
                    ddsScan(3000, 3000, 0),
                    {kBadScan},
                    {{"endFreq", kBadScan, kEndFrom3000},
                     {"scanTime", kBadScan,
                      "above 0 to below 1000000000 ms, within the rate limit of 100 MHz/ms at "
                      "the DDS"}}},
        RefusalCase{"ChargePumpOneAndTwo",
                    planLaser(1000, 10, 3, 0),
                    constant(3000),
                    {kBadCp},
                    {{"cpSetting1", kBadCp, "0, 20, 40 or 60"},
                     {"cpSetting2", kBadCp, "an even number from 0 to 14"}}},
        RefusalCase{"ChargePumpThree",
                    planLaser(1000, 0, 0, 9),
                    constant(3000),
                    {kBadCp},
                    {{"cpSetting3", kBadCp, "0 to 8"}}},
        RefusalCase{"DacScan",
                    planLaser(),
                    {0, MODE_DAC_SCAN, 3000, 0, 0},
                    {kDacScan},
                    {{"mode", kDacScan, "const or dds-scan"}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PlanRefusalsDetail, DacScanBuildsNothing) {
    // The frequencies and the time would do for a DDS scan; the mode alone keeps everything from
    // being built.
    const SettingPlan plan = planSetting(planLaser(), {0, MODE_DAC_SCAN, 3000, 3500, 100});
    EXPECT_FALSE(plan.divider);
    EXPECT_FALSE(plan.lock);
    EXPECT_FALSE(plan.scan);
    EXPECT_EQ(plan.hex, Lines{});
}

// A scan across zero is refused before any divider is chosen or any lock
// built: the end frequency is the value to mend, while -3000 MHz alone locks
// at divider 2. The plan says so, and blames neither the DDS nor the lock.
TEST(PlanRefusalsDetail, ScanAcrossZeroBlamesTheEndFrequencyNotTheLock) {
    // Both directions are tried, so a check that looked at only one sign would fail.
    for (const PlanSetting &setting : {ddsScan(-3000, 3500, 100), ddsScan(3000, -3500, 100)}) {
        SCOPED_TRACE(setting.freq);
        const SettingPlan plan = planSetting(planLaser(), setting);
        EXPECT_FALSE(plan.divider);
        // Lock and scan are present although nothing was built, since they hold the request. The
        // lines below dereference both, so the test stops here if either is empty.
        ASSERT_TRUE(plan.lock && plan.scan);
        // notBuiltFor holds the name of the field that prevented the build, in the same form as
        // the field of a refusal; it is empty for a lock that was built.
        EXPECT_EQ(plan.lock->notBuiltFor, "endFreq");
        EXPECT_EQ(plan.scan->notBuiltFor, "endFreq");
        EXPECT_FALSE(plan.lock->tuningWord);
        const std::string text = planText(plan);
        // These sentences would send the user to the wrong value, so their absence is tested as
        // well as the presence of the right one.
        EXPECT_EQ(text.find("the DDS frequency is refused"), std::string::npos) << text;
        EXPECT_EQ(text.find("the scan is refused"), std::string::npos) << text;
        EXPECT_EQ(text.find("Divider"), std::string::npos) << text;
        EXPECT_NE(text.find("  no tuning word: nothing is built, the end frequency lies across "
                            "zero from the lock frequency (endFreq)\n"),
                  std::string::npos)
            << text;
        // The ordered type is the one planJson gives, so nothing is converted or sorted on the
        // way.
        const nlohmann::ordered_json json = planJson(plan);
        EXPECT_EQ(json["lock"]["notBuiltFor"], "endFreq");
        // Without a divider there is no DDS frequency to report, so the key is absent instead of
        // holding 0.
        EXPECT_FALSE(json["lock"].contains("ddsMHz"));
        EXPECT_EQ(json["scan"]["notBuiltFor"], "endFreq");
    }
    // The lock frequency alone: divider 2, locked.
    const SettingPlan alone = planSetting(planLaser(), constant(-3000));
    // An optional is compared with a plain number here; an empty one is unequal to 2, so a missing
    // divider fails too.
    EXPECT_EQ(alone.divider, 2);
    // Checks the optional inside the lock as well, because the next line dereferences it.
    ASSERT_TRUE(alone.lock && alone.lock->actualMHz);
    EXPECT_EQ(*alone.lock->actualMHz, -3000.0);
    EXPECT_TRUE(alone.lock->notBuiltFor.empty());
}

TEST(PlanRefusalsDetail, RefusedScanKeepsTheRequestButNoWords) {
    // 500 MHz is 15.625 MHz at the DDS, and 0.1 ms for it is below the shortest time of 0.15625
    // ms.
    const SettingPlan plan = planSetting(planLaser(), ddsScan(3000, 3500, 0.1));
    ASSERT_TRUE(plan.scan);
    // The requested span is just 3500 - 3000, so it is known even when the scan is refused.
    EXPECT_DOUBLE_EQ(plan.scan->requestedSpanMHz, 500.0);
    // Words, real end and span error stay empty together: the last two describe a scan as it would
    // run, and this one would not.
    EXPECT_FALSE(plan.scan->words);
    EXPECT_FALSE(plan.scan->actualEndMHz);
    EXPECT_FALSE(plan.scan->spanErrorPercent);
    // The lock itself was accepted and keeps its real values.
    ASSERT_TRUE(plan.lock && plan.lock->tuningWord);
    // The same word as for an accepted scan from 3000 MHz, 93.75 / 1000 x 2^32: the scan time
    // plays no part in the lock.
    EXPECT_EQ(*plan.lock->tuningWord, 402653184u);
    // What was built of the refused list (the scan command as its marker
    // alone) is never shown as commands.
    EXPECT_EQ(plan.hex, Lines{});
}

} // namespace
