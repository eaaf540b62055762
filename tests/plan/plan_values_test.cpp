// The lock and scan a setting really gives, against values worked out by hand
// from the tuning word and the scan words.
#include "plan_cases.h"

#include <gtest/gtest.h>

namespace {

struct LockCase {
    const char *name;
    PlanSetting setting;
    int divider;
    double ddsMHz;
    std::uint32_t tuningWord;
    double actualDdsMHz;
    double actualMHz;
    double errorHz;
};

class PlanLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(PlanLock, RealLockFollowsTheTuningWord) {
    const LockCase &c = GetParam();
    const SettingPlan plan = planSetting(planLaser(), c.setting);
    EXPECT_TRUE(plan.accepted);
    EXPECT_EQ(plan.messages, std::vector<std::string>{});
    EXPECT_EQ(plan.divider, c.divider);
    ASSERT_TRUE(plan.lock);
    const LockPlan &lock = *plan.lock;
    EXPECT_DOUBLE_EQ(lock.requestedMHz, c.setting.freq);
    EXPECT_DOUBLE_EQ(lock.ddsMHz, c.ddsMHz);
    EXPECT_EQ(lock.tuningWord, c.tuningWord);
    ASSERT_TRUE(lock.actualDdsMHz && lock.actualMHz && lock.errorHz);
    EXPECT_NEAR(*lock.actualDdsMHz, c.actualDdsMHz, 1e-9);
    EXPECT_NEAR(*lock.actualMHz, c.actualMHz, 1e-9);
    EXPECT_NEAR(*lock.errorHz, c.errorHz, 1e-3);
    EXPECT_FALSE(plan.scan);
}

// 1000 MHz clock: word = trunc(dds x 2^32 / 1000); real lock = word x 1000 /
// 2^32 x 16 d, signed like the request.
INSTANTIATE_TEST_SUITE_P(
    Constant, PlanLock,
    ::testing::Values(LockCase{"At3000", constant(3000), 2, 93.75, 402653184u, 93.75, 3000.0, 0.0},
                      LockCase{"At2000", constant(2000), 1, 125.0, 536870912u, 125.0, 2000.0, 0.0},
                      LockCase{"AtMinus3000", constant(-3000), 2, 93.75, 402653184u, 93.75, -3000.0,
                               0.0},
                      // 93.78125 MHz x 4294967.296 = 402787401.7: the truncated word
                      // locks 5.424 Hz low.
                      LockCase{"At3001", constant(3001), 2, 93.78125, 402787401u, 93.78124983049929,
                               3000.9999945759773, -5.424023},
                      LockCase{"At1234567kHz", constant(1234.567), 1, 77.1604375, 331401555u,
                               77.16043735854328, 1234.5669977366924, -2.263308}),
    [](const auto &info) { return std::string(info.param.name); });

struct ScanCase {
    const char *name;
    PlanSetting setting;
    std::int32_t stepWord;
    std::uint16_t intervalWord;
    std::uint32_t timeWordMs;
    std::uint64_t steps;
    double actualSpanMHz;
    double actualEndMHz;
    double spanErrorPercent;
};

class PlanScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(PlanScan, RealSpanFollowsTheScanWords) {
    const ScanCase &c = GetParam();
    const SettingPlan plan = planSetting(planLaser(), c.setting);
    EXPECT_TRUE(plan.accepted);
    ASSERT_TRUE(plan.scan);
    const ScanPlan &scan = *plan.scan;
    EXPECT_DOUBLE_EQ(scan.requestedEndMHz, c.setting.endFreq);
    EXPECT_DOUBLE_EQ(scan.requestedSpanMHz, c.setting.endFreq - c.setting.freq);
    ASSERT_TRUE(scan.words);
    EXPECT_EQ(scan.words->stepWord, c.stepWord);
    EXPECT_EQ(scan.words->intervalWord, c.intervalWord);
    EXPECT_EQ(scan.words->timeWordMs, c.timeWordMs);
    EXPECT_EQ(scan.words->steps, c.steps);
    EXPECT_NEAR(scan.words->actualSpanMHz, c.actualSpanMHz, 1e-6);
    ASSERT_TRUE(scan.actualEndMHz && scan.rateMHzPerMs && scan.spanErrorPercent);
    EXPECT_NEAR(*scan.actualEndMHz, c.actualEndMHz, 1e-6);
    EXPECT_NEAR(*scan.rateMHzPerMs, c.actualSpanMHz / c.timeWordMs, 1e-9);
    EXPECT_NEAR(*scan.spanErrorPercent, c.spanErrorPercent, 1e-6);
}

// 1000 MHz clock, divider 2: steps = time x 125 x 1000 / interval; real span =
// sign x step x steps x 1000 / 2^32 x 32.
INSTANTIATE_TEST_SUITE_P(
    DdsScan, PlanScan,
    ::testing::Values(
        // 15.625 MHz at the DDS: delta 5.37, 2.68 and 0.537 per update period.
        ScanCase{"Up500Over100ms", ddsScan(3000, 3500, 100), 5, 1, 100, 12500000u,
                 465.66128730773926, 3465.6612873077393, -6.867742538452148},
        ScanCase{"Up500Over200ms", ddsScan(3000, 3500, 200), 2, 1, 200, 25000000u,
                 372.5290298461914, 3372.5290298461914, -25.49419403076172},
        ScanCase{"Up500Over1000ms", ddsScan(3000, 3500, 1000), 1, 1, 1000, 125000000u,
                 931.3225746154785, 3931.3225746154785, 86.2645149230957},
        // Negative lock sweeping toward zero: a negative step, yet the lock
        // frequency rises.
        ScanCase{"MinusUp1000Over100ms", ddsScan(-3000, -2000, 100), -10, 1, 100, 12500000u,
                 931.3225746154785, -2068.6774253845215, -6.867742538452148},
        ScanCase{"Down500Over100ms", ddsScan(3500, 3000, 100), -5, 1, 100, 12500000u,
                 -465.66128730773926, 3034.3387126922607, -6.867742538452148},
        // delta 0.3006: interval 3, step -1.
        ScanCase{"Down2800Over10s", ddsScan(3000, 200, 10000), -1, 3, 10000, 416666666u,
                 -3104.4085770845413, -104.40857708454132, 10.871734895876475}),
    [](const auto &info) { return std::string(info.param.name); });

// The three spans of 3000 -> 3500 MHz, as an operator reads them.
TEST(PlanScanSpans, TruncatedWordsGiveTheKnownSpans) {
    const double spans[][2] = {{100, 465.66}, {200, 372.53}, {1000, 931.32}};
    for (const auto &[time, span] : spans) {
        const SettingPlan plan = planSetting(planLaser(), ddsScan(3000, 3500, time));
        ASSERT_TRUE(plan.scan && plan.scan->words) << time;
        EXPECT_NEAR(plan.scan->words->actualSpanMHz, span, 0.005) << time;
    }
}

TEST(PlanScanSpans, ZeroTimeWordHasNoRate) {
    // 0.5 ms is accepted and carries the time word 0: the scan never steps.
    const SettingPlan plan = planSetting(planLaser(), ddsScan(3000, 3016, 0.5));
    ASSERT_TRUE(plan.accepted);
    ASSERT_TRUE(plan.scan && plan.scan->words);
    EXPECT_EQ(plan.scan->words->timeWordMs, 0u);
    EXPECT_EQ(plan.scan->words->steps, 0u);
    EXPECT_DOUBLE_EQ(plan.scan->words->actualSpanMHz, 0.0);
    EXPECT_FALSE(plan.scan->rateMHzPerMs);
    ASSERT_TRUE(plan.scan->spanErrorPercent);
    EXPECT_DOUBLE_EQ(*plan.scan->spanErrorPercent, -100.0);
}

} // namespace
