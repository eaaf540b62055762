/*
 * Checks the encoders that turn MHz and milliseconds into DDS tuning words, sweep steps and
 * intervals. The results depend on the global ddsClock as well as on the arguments, so each test
 * runs in a fixture that sets it, and some change it between tables. The rows cover exact bytes,
 * truncation, the edges of each field and the order in which faults are reported. Multi-byte
 * fields are sent low byte first, negative steps in two's complement.
 */
#include "encoder_cases.h"

#include <cmath>
#include <limits>

using encoder_cases::Case;

namespace {

// Ramp and scan report the same kinds of fault in different texts, and kScanRange alone ends
// without a line break. The comparison is exact, so the constants cannot be swapped.
const char *const kFreq = "Unnaceptable Frequency or Profile Setting\n";
const char *const kRampRange = "Fatal Ramp Error\n";
const char *const kRampRate = "Max DDS Ramp rate exceeded\n";
const char *const kScanRange = "Bad Scan Setting";
const char *const kScanRate = "Max DDS Scan rate exceeded\n";
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// One tuning-word step at a 1000 MHz clock: 1000 / 2^32 MHz.
const double kOneWordMHz = 1000.0 / 4294967296.0;

// Widths that give |delta| of exactly 1, 2^-16 and 2^-15 with a 1024 MHz clock,
// over 1 ms.
const double kUnitDeltaWidth = 0.030517578125;
// This is kUnitDeltaWidth / 65536, written as 1000 / 2^31 so that the division is exact in binary
// and the interval lands on 65536 itself, not beside it.
const double kDelta2PowMinus16Width = 1000.0 / 2147483648.0;

// Gives every test a 1000 MHz clock and puts the global back to 0 afterwards, also when a test has
// changed it halfway. A test may therefore leave ddsClock at any value when it ends.
class DeviceLibFrequencyCommands : public ::testing::Test {
  protected:
    void SetUp() override { ddsClock = 1000.0; }
    void TearDown() override { ddsClock = 0.0; }
};

// Width is in MHz, time in ms. The expected bytes follow from delta, the tuning-word change per
// tick of clock / 8: 1 MHz over 1 ms at 1000 MHz is 4294967.296 words over 125000 ticks, about
// 34.36. From 1 upwards, delta is truncated to the step (34, or 22 hex) and the interval is 1.
// Below 1, the step is 1 or -1 and the interval is 1 / |delta| truncated: over 1 s delta is
// 0.03436, which gives 29, or 1D hex.
CmdBuffer ramp(double width, double time, int *n) {
    return cmd_beginDDSRamp(width, time, n);
}
// Uses the same step and interval arithmetic as ramp, but its command also carries the time.
CmdBuffer scan(double width, double time, int *n) {
    return cmd_ScanDDS(width, time, n);
}

TEST_F(DeviceLibFrequencyCommands, SetFreqTuningWordAndLimits) {
    // The word is frequency / clock * 2^32, truncated: 93.75 of 1000 gives 0x18000000. The
    // frequency must stay strictly below half the clock, and the word must be at least 1.
    encoder_cases::checkAll({
        {"93.75 MHz", [](int *n) { return cmd_setFreq(0, 93.75, n); }, "A5 00 00 00 00 18",
         nullptr},
        {"just below half the clock", [](int *n) { return cmd_setFreq(3, 499.999, n); },
         "A5 03 39 EF FF 7F", nullptr},
        {"truncated, not rounded", [](int *n) { return cmd_setFreq(2, 123.456789, n); },
         "A5 02 37 DD 9A 1F", nullptr},
        {"smallest frequency: word 1", [](int *n) { return cmd_setFreq(1, kOneWordMHz, n); },
         "A5 01 01 00 00 00", nullptr},
        // Word 0 would switch the DDS output off although a frequency was asked for.
        {"tiny frequency truncates to word 0", [](int *n) { return cmd_setFreq(1, 1e-9, n); },
         nullptr, kFreq},
        {"profile 4", [](int *n) { return cmd_setFreq(4, 100.0, n); }, nullptr, kFreq},
        {"profile -1", [](int *n) { return cmd_setFreq(-1, 100.0, n); }, nullptr, kFreq},
        {"half the clock", [](int *n) { return cmd_setFreq(0, 500.0, n); }, nullptr, kFreq},
        {"zero", [](int *n) { return cmd_setFreq(0, 0.0, n); }, nullptr, kFreq},
        {"negative", [](int *n) { return cmd_setFreq(0, -93.75, n); }, nullptr, kFreq},
        {"NaN", [](int *n) { return cmd_setFreq(0, kNaN, n); }, nullptr, kFreq},
        {"infinity", [](int *n) { return cmd_setFreq(0, kInf, n); }, nullptr, kFreq},
    });
}

TEST_F(DeviceLibFrequencyCommands, SetFreqReadsTheClockAtEveryCall) {
    ddsClock = 2000.0;
    // Twice the clock halves the word, from 0x18000000 to 0x0C000000.
    encoder_cases::check({"2 GHz clock", [](int *n) { return cmd_setFreq(0, 93.75, n); },
                          "A5 00 00 00 00 0C", nullptr});
    ddsClock = 0.0;
    // Half of a zero clock is 0, so even 1e-300 MHz is not below it.
    encoder_cases::checkAll({
        {"clock 0, 1 MHz", [](int *n) { return cmd_setFreq(0, 1.0, n); }, nullptr, kFreq},
        {"clock 0, tiny", [](int *n) { return cmd_setFreq(0, 1e-300, n); }, nullptr, kFreq},
    });
    ddsClock = kNaN;
    encoder_cases::check(
        {"clock NaN", [](int *n) { return cmd_setFreq(0, 1.0, n); }, nullptr, kFreq});
    // A clock at the top of the double range would overflow the word's product.
    ddsClock = 1e300;
    // 1e299 is below half the clock, so that limit does not catch it, but 1e299 * 2^32 is about
    // 4.3e308, more than a double can hold.
    encoder_cases::check(
        {"clock 1e300", [](int *n) { return cmd_setFreq(0, 1e299, n); }, nullptr, kFreq});
}

// A clock that is not finite, or so large that an ordinary frequency's word
// truncates to 0, would send tuning word 0: the DDS output off.
TEST_F(DeviceLibFrequencyCommands, SetFreqRefusesAClockThatGivesNoWord) {
    // In the row with 1e290 the ratio to the clock is 1e-10, which gives about 0.43 and so word 0.
    // A large frequency alone does not ensure a usable word.
    const struct {
        const char *label;
        double clock;
        double frequency;
    } rows[] = {
        {"infinite clock", kInf, 93.75},   {"infinite clock, huge frequency", kInf, 1e308},
        {"clock 1e300", 1e300, 93.75},     {"clock 1e300, frequency 1e290", 1e300, 1e290},
        {"clock -infinity", -kInf, 93.75},
    };
    for (const auto &row : rows) {
        // The clock must be set before check, which is where the encoder runs.
        ddsClock = row.clock;
        const double frequency = row.frequency;
        encoder_cases::check({row.label,
                              [frequency](int *n) { return cmd_setFreq(0, frequency, n); }, nullptr,
                              kFreq});
    }
    // The same frequencies at ordinary clocks still go out.
    ddsClock = 1e9;
    // 93.75 / 1e9 * 2^32 is about 402.65, sent as 402, or 0x192.
    encoder_cases::check({"clock 1e9", [](int *n) { return cmd_setFreq(0, 93.75, n); },
                          "A5 00 92 01 00 00", nullptr});
}

TEST_F(DeviceLibFrequencyCommands, RampStepAndInterval) {
    // The rate limit of 100 MHz per ms is inclusive in both directions. Steps truncate toward
    // zero: -3435.97 becomes -3435, not -3436.
    encoder_cases::checkAll({
        {"1 MHz over 1 ms", [](int *n) { return ramp(1, 1, n); }, "AC 22 00 00 00 01 00", nullptr},
        {"1 MHz over 1 s", [](int *n) { return ramp(1, 1000, n); }, "AC 01 00 00 00 1D 00",
         nullptr},
        {"-1 MHz over 1 s", [](int *n) { return ramp(-1, 1000, n); }, "AC FF FF FF FF 1D 00",
         nullptr},
        {"rate exactly 100", [](int *n) { return ramp(100, 1, n); }, "AC 6B 0D 00 00 01 00",
         nullptr},
        {"rate exactly -100", [](int *n) { return ramp(-100, 1, n); }, "AC 95 F2 FF FF 01 00",
         nullptr},
        {"widest width", [](int *n) { return ramp(399.999, 4, n); }, "AC 6B 0D 00 00 01 00",
         nullptr},
    });
}

TEST_F(DeviceLibFrequencyCommands, RampRejections) {
    encoder_cases::checkAll({
        {"rate above 100", [](int *n) { return ramp(100.0001, 1, n); }, nullptr, kRampRate},
        {"negative rate above 100", [](int *n) { return ramp(-150, 1, n); }, nullptr, kRampRate},
        {"width 0", [](int *n) { return ramp(0, 1000, n); }, nullptr, kRampRange},
        // The range tests come first: 400 over 1 ms is a range fault, not a rate one.
        {"width 400", [](int *n) { return ramp(400, 1, n); }, nullptr, kRampRange},
        {"width -400", [](int *n) { return ramp(-400, 1000, n); }, nullptr, kRampRange},
        {"time 0", [](int *n) { return ramp(1, 0, n); }, nullptr, kRampRange},
        {"time negative", [](int *n) { return ramp(1, -1, n); }, nullptr, kRampRange},
        {"time 1e9", [](int *n) { return ramp(1, 1e9, n); }, nullptr, kRampRange},
        {"width NaN", [](int *n) { return ramp(kNaN, 1, n); }, nullptr, kRampRange},
        {"time NaN", [](int *n) { return ramp(1, kNaN, n); }, nullptr, kRampRange},
        {"width infinite", [](int *n) { return ramp(kInf, 1, n); }, nullptr, kRampRange},
    });
}

TEST_F(DeviceLibFrequencyCommands, UnitDeltaGivesStepOneIntervalOne) {
    ddsClock = 1024.0;
    // At delta 1 both ways of forming the fields meet, and either side must give step 1 and
    // interval 1, never 0.
    encoder_cases::checkAll({
        {"delta 1", [](int *n) { return ramp(kUnitDeltaWidth, 1, n); }, "AC 01 00 00 00 01 00",
         nullptr},
        {"delta -1", [](int *n) { return ramp(-kUnitDeltaWidth, 1, n); }, "AC FF FF FF FF 01 00",
         nullptr},
        {"delta just above 1", [](int *n) { return ramp(kUnitDeltaWidth * 1.0000001, 1, n); },
         "AC 01 00 00 00 01 00", nullptr},
    });
}

// Sweeps whose step or interval would not fit the command's field are refused
// instead of being sent truncated.
TEST_F(DeviceLibFrequencyCommands, SweepFieldsThatWouldNotFitAreRefused) {
    ddsClock = 1024.0;
    // The interval field is unsigned, so 32768 (00 80) is still valid. Shortening the time to
    // 0.99999 ms brings 65536 down to about 65535.3, which just fits.
    encoder_cases::checkAll({
        {"interval 65535", [](int *n) { return ramp(kDelta2PowMinus16Width, 0.99999, n); },
         "AC 01 00 00 00 FF FF", nullptr},
        {"interval 32768", [](int *n) { return ramp(2 * kDelta2PowMinus16Width, 1, n); },
         "AC 01 00 00 00 00 80", nullptr},
        {"interval 65536", [](int *n) { return ramp(kDelta2PowMinus16Width, 1, n); }, nullptr,
         kRampRange},
        {"scan interval 65536", [](int *n) { return scan(-kDelta2PowMinus16Width, 1, n); }, nullptr,
         kScanRange},
    });
    ddsClock = 1000.0;
    // The slow ramp would need an interval of about 291000 and the slow scan one of about 72900,
    // both beyond 65535.
    encoder_cases::checkAll({
        {"slow ramp", [](int *n) { return ramp(0.001, 10000, n); }, nullptr, kRampRange},
        {"slow scan", [](int *n) { return scan(399, 999999999, n); }, nullptr, kScanRange},
    });
    ddsClock = 1.0; // a clock this slow makes steps beyond 32 bits
    // At 1 MHz there are 125 ticks per ms, so 62.5 MHz makes a step of exactly 2^31. The signed
    // field holds -2^31 but not 2^31, hence the different outcomes for the two signs.
    encoder_cases::checkAll({
        {"step below 2^31", [](int *n) { return ramp(60, 1, n); }, "AC AE 47 E1 7A 01 00", nullptr},
        {"step -2^31", [](int *n) { return ramp(-62.5, 1, n); }, "AC 00 00 00 80 01 00", nullptr},
        {"step 2^31", [](int *n) { return ramp(62.5, 1, n); }, nullptr, kRampRange},
        {"scan step 2^31", [](int *n) { return scan(62.5, 1, n); }, nullptr, kScanRange},
    });
    ddsClock = 0.0;
    encoder_cases::checkAll({
        {"ramp with clock 0", [](int *n) { return ramp(1, 1, n); }, nullptr, kRampRange},
        {"scan with clock 0", [](int *n) { return scan(-1, 1, n); }, nullptr, kScanRange},
    });
    ddsClock = kNaN;
    encoder_cases::check(
        {"scan with clock NaN", [](int *n) { return scan(1, 1, n); }, nullptr, kScanRange});
}

TEST_F(DeviceLibFrequencyCommands, ScanBytes) {
    // The time is the last field, in whole milliseconds, but the rate uses the untruncated value:
    // 0.5 ms is sent as 0 and still gives step 68 (44 hex), from a delta of about 68.7.
    encoder_cases::checkAll({
        {"31.25 MHz over 100 ms", [](int *n) { return scan(31.25, 100, n); },
         "AA 01 0A 00 00 00 01 00 64 00 00 00", nullptr},
        {"-31.25 MHz over 100 ms", [](int *n) { return scan(-31.25, 100, n); },
         "AA 01 F6 FF FF FF 01 00 64 00 00 00", nullptr},
        {"half a millisecond", [](int *n) { return scan(1, 0.5, n); },
         "AA 01 44 00 00 00 01 00 00 00 00 00", nullptr},
        {"time truncated", [](int *n) { return scan(1, 100.9, n); },
         "AA 01 01 00 00 00 02 00 64 00 00 00", nullptr},
        {"long scan", [](int *n) { return scan(100, 2e8, n); },
         "AA 01 01 00 00 00 5F E3 00 C2 EB 0B", nullptr},
    });
}

TEST_F(DeviceLibFrequencyCommands, ScanRejections) {
    encoder_cases::checkAll({
        {"rate above 100", [](int *n) { return scan(100.0001, 1, n); }, nullptr, kScanRate},
        {"width 0", [](int *n) { return scan(0, 1, n); }, nullptr, kScanRange},
        {"width 400", [](int *n) { return scan(400, 1000, n); }, nullptr, kScanRange},
        {"time 0", [](int *n) { return scan(1, 0, n); }, nullptr, kScanRange},
        {"time 1e9", [](int *n) { return scan(1, 1e9, n); }, nullptr, kScanRange},
        {"time NaN", [](int *n) { return scan(1, kNaN, n); }, nullptr, kScanRange},
        {"time infinite", [](int *n) { return scan(1, kInf, n); }, nullptr, kScanRange},
    });
}

TEST_F(DeviceLibFrequencyCommands, StopCommands) {
    encoder_cases::check({"StopDDSRamp", [](int *n) { return cmd_StopDDSRamp(n); }, "AB", nullptr});

    // This call cannot go through check, which empties the error list and demands a buffer. The
    // message recorded beforehand shows that cmd_StopDDSScan neither adds to the list nor clears
    // it, and the -7 shows that the length is really written.
    encoder_cases::clearLibErrors();
    ZephelLibErr("earlier message");
    int length = -7;
    const CmdBuffer none = cmd_StopDDSScan(&length);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(encoder_cases::recordedMessages(), std::vector<std::string>{"earlier message"});
}

} // namespace
