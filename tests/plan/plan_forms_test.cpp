// The plan's JSON and text forms, its list against the RAM load's own build,
// and the shared state a plan must leave as it found it.
#include "app/core/event_list.h"
#include "app/core/frequency_plan.h"
#include "app/core/plan_json.h"
#include "app/core/plan_text.h"
#include "devicelib/commands.h"
#include "plan_cases.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Lines = std::vector<std::string>;
using nlohmann::json;

// Goes through the written text and back, so the tests see what a reader of the JSON would see.
// The json type sorts its keys, so their order is lost here and has to be tested on planJson's own
// result.
json parsedPlan(const LaserProperty &laser, const PlanSetting &setting) {
    return json::parse(planJson(planSetting(laser, setting)).dump());
}

TEST(PlanJson, ScanObjectCarriesEveryKey) {
    // At divider 2 the lock is 32 times the DDS frequency: 3000 / 32 = 93.75 MHz, and the span of
    // 500 MHz is 15.625 MHz at the DDS.
    const json plan = parsedPlan(planLaser(), {2, MODE_DDS_SCAN, 3000, 3500, 100});
    EXPECT_EQ(plan["laser"], 2);
    EXPECT_EQ(plan["name"], "Probe");
    EXPECT_EQ(plan["mode"], "dds-scan");
    EXPECT_EQ(plan["accepted"], true);
    // An accepted plan still has messages and fields, as empty arrays; the keys are not dropped.
    EXPECT_EQ(plan["messages"], json::array());
    EXPECT_EQ(plan["fields"], json::array());
    EXPECT_EQ(plan["divider"], 2);
    EXPECT_EQ(plan["ddsClockMHz"], 1000.0);
    const json &lock = plan["lock"];
    EXPECT_EQ(lock["requestedMHz"], 3000.0);
    EXPECT_EQ(lock["ddsMHz"], 93.75);
    // 93.75 / 1000 x 2^32 = 402653184 exactly, which is why the real frequency equals the
    // requested one and the error is 0 Hz.
    EXPECT_EQ(lock["tuningWord"], 402653184);
    EXPECT_EQ(lock["actualDdsMHz"], 93.75);
    EXPECT_EQ(lock["actualMHz"], 3000.0);
    EXPECT_EQ(lock["errorHz"], 0.0);
    const json &scan = plan["scan"];
    EXPECT_EQ(scan["requestedEndMHz"], 3500.0);
    EXPECT_EQ(scan["requestedSpanMHz"], 500.0);
    // 15.625 MHz is 67108864 in tuning word units; spread over 12500000 steps that is 5.37 a step,
    // sent as the whole number 5.
    EXPECT_EQ(scan["stepWord"], 5);
    EXPECT_EQ(scan["intervalWord"], 1);
    EXPECT_EQ(scan["timeWordMs"], 100);
    // 100 ms in steps of 8 ns, which is 8 periods of the 1000 MHz clock.
    EXPECT_EQ(scan["steps"], 12500000);
    // 5 x 12500000 / 2^32 x 1000 MHz = 14.5519 MHz at the DDS, times 32 = 465.6613 MHz. The step
    // lost its fraction, so the scan ends short of 3500 MHz.
    EXPECT_NEAR(scan["actualSpanMHz"].get<double>(), 465.66, 0.005);
    EXPECT_NEAR(scan["actualEndMHz"].get<double>(), 3465.66, 0.005);
    // The real span over the time word, 465.66 / 100, and not the requested 500 / 100.
    EXPECT_NEAR(scan["rateMHzPerMs"].get<double>(), 4.6566, 0.0001);
    EXPECT_NEAR(scan["spanErrorPercent"].get<double>(), -6.8677, 0.0001);
    EXPECT_EQ(plan["warnings"],
              json::array({"real span 465.661287 MHz is -6.87 % off the requested 500 MHz"}));
    // Numbers go low byte first. The tuning word 0x18000000 ends the A5 command as 00 00 00 18;
    // the AA command carries step 5 in four bytes, interval 1 in two and 100 ms (64) in four.
    EXPECT_EQ(plan["hex"], json::array({"C0", "C1 A1", "C1 A0 01", "C1 A9 00 00", "C1 A6 03",
                                        "C1 AF 01", "C1 A5 00 00 00 00 18", "C1 A8 02", "C1 A2",
                                        "C1 AA 01 05 00 00 00 01 00 64 00 00 00", "C4 01"}));
}

TEST(PlanJson, KeysComeInTheirFixedOrder) {
    // planJson's result is used directly, with auto keeping its ordered type; a trip through
    // parsedPlan would sort the keys.
    const auto plan = planJson(planSetting(planLaser(), ddsScan(3000, 3500, 100)));
    Lines keys;
    for (const auto &item : plan.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (Lines{"laser", "name", "mode", "accepted", "messages", "fields", "divider",
                           "ddsClockMHz", "lock", "scan", "warnings", "hex"}));
}

TEST(PlanJson, ConstantHasNoScanAndRefusalsCarryTheirField) {
    // Only the charge-pump value 10 is at fault here; -3000 MHz itself locks. The refused plan
    // therefore still reports the lock's real frequency.
    const json plan = parsedPlan(planLaser(1000, 10, 0, 0), constant(-3000));
    EXPECT_EQ(plan["mode"], "const");
    EXPECT_EQ(plan["accepted"], false);
    EXPECT_FALSE(plan.contains("scan"));
    EXPECT_EQ(plan["lock"]["actualMHz"], -3000.0);
    // JSON texts end without a line break, as the journal keeps them.
    EXPECT_EQ(plan["messages"], json::array({"Bad CP Current Setting"}));
    EXPECT_EQ(plan["fields"], json::parse(R"([{"field": "cpSetting1",
        "message": "Bad CP Current Setting", "range": "0, 20, 40 or 60"}])"));
    // One refusal empties the command list, even though the lock could be built.
    EXPECT_EQ(plan["hex"], json::array());
}

TEST(PlanJson, MissingValuesAreLeftOut) {
    // A DAC scan gets neither divider nor lock, and those keys are absent rather than null. The
    // hex key stays, as an empty array.
    const json dac = parsedPlan(planLaser(), {0, MODE_DAC_SCAN, 3000, 0, 0});
    EXPECT_EQ(dac["mode"], "dac-scan");
    EXPECT_FALSE(dac.contains("divider"));
    EXPECT_FALSE(dac.contains("lock"));
    EXPECT_EQ(dac["hex"], json::array());
    // A time of 0.5 ms gives a time word of 0, and a rate per millisecond cannot be formed by
    // dividing by it, so the key is left out. The scan itself is slow enough: 16 MHz is 0.5 MHz at
    // the DDS, or 1 MHz/ms.
    const json slow = parsedPlan(planLaser(), ddsScan(3000, 3016, 0.5));
    EXPECT_EQ(slow["scan"]["timeWordMs"], 0);
    EXPECT_FALSE(slow["scan"].contains("rateMHzPerMs"));
    // 0 MHz is refused, but the request is still shown so that the reader sees what was asked for.
    const json refused = parsedPlan(planLaser(), constant(0));
    EXPECT_EQ(refused["lock"]["requestedMHz"], 0.0);
    EXPECT_FALSE(refused["lock"].contains("tuningWord"));
    EXPECT_FALSE(refused["lock"].contains("actualMHz"));
}

TEST(PlanText, ScanReadsAsItIsSent) {
    // Ten times the time of the JSON test: the ideal step is 0.537 and is sent as 1, so the real
    // span is nearly twice the requested one. The plan only warns of this and is still accepted.
    const std::string text = planText(planSetting(planLaser(), ddsScan(3000, 3500, 1000)));
    EXPECT_EQ(text, "Laser 0 (Probe), DDS clock 1000 MHz, mode dds-scan: would be sent\n"
                    "Divider 2\n"
                    "Lock: requested 3000 MHz, DDS 93.75 MHz\n"
                    "  tuning word 402653184, real DDS 93.75 MHz, real lock 3000 MHz, error 0 Hz\n"
                    "Scan: requested end 3500 MHz, span 500 MHz\n"
                    "  step 1, interval 1, time 1000 ms, 125000000 steps\n"
                    "  real span 931.322575 MHz, real end 3931.322575 MHz, rate 0.931323 MHz/ms, "
                    "+86.26 % off the requested span\n"
                    "Warning: real span 931.322575 MHz is +86.26 % off the requested 500 MHz\n"
                    "Commands:\n"
                    "  C0\n  C1 A1\n  C1 A0 01\n  C1 A9 00 00\n  C1 A6 03\n  C1 AF 01\n"
                    "  C1 A5 00 00 00 00 18\n  C1 A8 02\n  C1 A2\n"
                    "  C1 AA 01 01 00 00 00 01 00 E8 03 00 00\n  C4 01\n");
}

TEST(PlanText, RefusalShowsMessageFieldAndRange) {
    const std::string text = planText(planSetting(planLaser(), constant(150)));
    EXPECT_NE(text.find("mode const: refused, nothing would be sent\n"), std::string::npos);
    EXPECT_NE(text.find("Refused: FREQ Set to low or high ERROR (freq: passes 200 to 6400 MHz, "
                        "either sign)\n"),
              std::string::npos);
    // The pattern joins the refusal directly to "Commands: none", so a lock or scan line between
    // them would fail the test.
    const std::string dac = planText(planSetting(planLaser(), {0, MODE_DAC_SCAN, 0, 0, 0}));
    EXPECT_NE(dac.find("Refused: DAC Scanning not yet complete (mode: passes const or dds-scan)\n"
                       "Commands: none\n"),
              std::string::npos);
}

// The plan's list is the RAM load's list, byte for byte; a refused one,
// which the RAM load never sends, shows no command at all.
TEST(PlanList, HexIsTheBuildsList) {
    // Accepted and refused settings are mixed: 150 MHz is below the range and the last scan is too
    // fast. The others cover both signs and a scan from 300 to 3000 MHz.
    const PlanSetting settings[] = {constant(3000),
                                    constant(-3000),
                                    constant(150),
                                    ddsScan(3000, 3500, 100),
                                    ddsScan(-3000, -2000, 100),
                                    ddsScan(300, 3000, 1000),
                                    ddsScan(3000, 3500, 0.1)};
    // These charge-pump values all pass, so a refusal in this test can come only from the setting.
    const LaserProperty laser = planLaser(1000, 20, 6, 6);
    for (const PlanSetting &s : settings) {
        const SettingPlan plan = planSetting(laser, s);
        const EventListBuild build = buildEventList(laser, s.mode, s.freq, s.endFreq, s.scanTime);
        // LibErrors is read straight after buildEventList, so the choice between a list and no
        // list rests on this build. The plan was made before it and cannot disturb the count.
        const Lines sent = LibErrors.count == 0 ? listLines(build.list) : Lines{};
        EXPECT_EQ(plan.hex, sent) << s.freq << " " << s.endFreq;
        EXPECT_EQ(plan.messages, recordedMessages()) << s.freq << " " << s.endFreq;
    }
}

// A preview between two RAM loads: the errors of the last load, its clock and
// its divider index stay as they were, whatever the plan built.
TEST(PlanSharedState, LeavesLibErrorsClockAndDividerAlone) {
    const char first[] = "kept first";
    const char second[] = "kept second";
    // Each setting must produce at least one message, or the test would not show that the plan's
    // own messages are kept apart. 5000 MHz passes with the 200 MHz clock, but the charge-pump
    // value 10 used below is refused.
    const PlanSetting settings[] = {
        constant(5000), constant(150), ddsScan(3000, 3500, 0.1), {0, MODE_DAC_SCAN, 3000, 0, 0}};
    for (const PlanSetting &s : settings) {
        // Cleared in each round, so that exactly the two kept messages are there when the plan
        // starts.
        LibErrors.count = 0;
        ZephelLibErr(first);
        ZephelLibErr(second);
        // Differs from the plan's clock of 200, so a value left behind by the plan would show.
        ddsClock = 123.5;
        dividerIndex = 1;
        const SettingPlan plan = planSetting(planLaser(200, 10, 0, 0), s);
        EXPECT_FALSE(plan.messages.empty()); // the plan saw its own build's messages
        // Stops the test before the messages are read by index if one is gone.
        ASSERT_EQ(LibErrors.count, 2);
        EXPECT_EQ(LibErrors.messages[0], first);
        EXPECT_EQ(LibErrors.messages[1], second);
        EXPECT_EQ(ddsClock, 123.5);
        EXPECT_EQ(dividerIndex, 1);
    }
    // These are globals of the test process, put back to zero for the tests that run after this
    // one.
    LibErrors.count = 0;
    ddsClock = 0;
    dividerIndex = 0;
}

} // namespace
