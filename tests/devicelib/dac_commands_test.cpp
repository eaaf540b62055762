/*
 * Checks the bytes and the refusals of the DAC set and scan encoders. Each row goes through
 * checkAll, which empties the shared error list, makes the call and expects either exact bytes
 * with no message, or length 0 with a single message. Voltages travel as 16-bit codes, low byte
 * first: 2.5 V is 2500, sent as C4 09.
 */
#include "encoder_cases.h"

#include <limits>

using encoder_cases::Case;

namespace {

// These are compared whole with the recorded text, so spelling and the closing line break count.
const char *const kVoltage = "DAC Setting Error: Bad Voltage\n";
const char *const kBounds = "Invalid DAC Scan Voltage Bounds, use 0-4.095V\n";
const char *const kShort = "DAC Scan Interval too short\n";
const char *const kLong = "DAC Scan Interval too long\n";
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The divisor shares out the span in codes: 1 V to 2 V is 1000 codes, so divisor 100 gives
// interval 10.
CmdBuffer scan(double divisor, double low, double high, int *n) {
    return cmd_dacScan(divisor, low, high, n);
}

TEST(DeviceLibDacCommands, SetDac) {
    // 4.0951 V would truncate to the valid code 4095, so the limit has to be tested on the
    // voltage, before the conversion.
    encoder_cases::checkAll({
        {"0 V", [](int *n) { return cmd_setDac(0.0, n); }, "AD 00 00", nullptr},
        {"1 V", [](int *n) { return cmd_setDac(1.0, n); }, "AD E8 03", nullptr},
        {"2.5 V", [](int *n) { return cmd_setDac(2.5, n); }, "AD C4 09", nullptr},
        {"full scale", [](int *n) { return cmd_setDac(4.095, n); }, "AD FF 0F", nullptr},
        {"truncated, not rounded", [](int *n) { return cmd_setDac(1.0019, n); }, "AD E9 03",
         nullptr},
        {"half a code", [](int *n) { return cmd_setDac(0.0005, n); }, "AD 00 00", nullptr},
        {"negative", [](int *n) { return cmd_setDac(-0.001, n); }, nullptr, kVoltage},
        {"above full scale", [](int *n) { return cmd_setDac(4.0951, n); }, nullptr, kVoltage},
        {"NaN", [](int *n) { return cmd_setDac(kNaN, n); }, nullptr, kVoltage},
        {"infinite", [](int *n) { return cmd_setDac(kInf, n); }, nullptr, kVoltage},
    });
}

TEST(DeviceLibDacCommands, ScanBytes) {
    // The interval follows the opcode, and the low and high codes come last. In the last row 4094
    // codes over the divisor give 32767.5, truncated to 32767 (FF 7F), the largest interval that
    // fits.
    encoder_cases::checkAll({
        {"1-2 V over 100", [](int *n) { return scan(100, 1.0, 2.0, n); },
         "AE 0A 00 01 00 E8 03 D0 07", nullptr},
        {"1-2 V over 1000", [](int *n) { return scan(1000, 1.0, 2.0, n); },
         "AE 01 00 01 00 E8 03 D0 07", nullptr},
        {"0-4 V over 100", [](int *n) { return scan(100, 0.0, 4.0, n); },
         "AE 28 00 01 00 00 00 A0 0F", nullptr},
        // Multiply-then-divide gives 4094 at the top, unlike setDac.
        {"full range, interval 32767", [](int *n) { return scan(4094.0 / 32767.5, 0.0, 4.095, n); },
         "AE FF 7F 01 00 00 00 FE 0F", nullptr},
    });
}

TEST(DeviceLibDacCommands, ScanRejections) {
    // Bounds are judged before the divisor. 1.0 V and 1.0005 V pass them but share code 1000,
    // which leaves a span of 0 and so no interval.
    encoder_cases::checkAll({
        {"high below low", [](int *n) { return scan(100, 2.0, 1.0, n); }, nullptr, kBounds},
        {"equal voltages", [](int *n) { return scan(100, 1.0, 1.0, n); }, nullptr, kBounds},
        {"low negative", [](int *n) { return scan(100, -0.1, 1.0, n); }, nullptr, kBounds},
        {"high above full scale", [](int *n) { return scan(100, 1.0, 4.0951, n); }, nullptr,
         kBounds},
        {"bounds before divisor", [](int *n) { return scan(0, 2.0, 1.0, n); }, nullptr, kBounds},
        {"low NaN", [](int *n) { return scan(100, kNaN, 1.0, n); }, nullptr, kBounds},
        {"high NaN", [](int *n) { return scan(100, 1.0, kNaN, n); }, nullptr, kBounds},
        {"quotient 0.5", [](int *n) { return scan(2000, 1.0, 2.0, n); }, nullptr, kShort},
        {"divisor 0", [](int *n) { return scan(0, 1.0, 2.0, n); }, nullptr, kShort},
        {"divisor -10", [](int *n) { return scan(-10, 1.0, 2.0, n); }, nullptr, kShort},
        {"divisor NaN", [](int *n) { return scan(kNaN, 1.0, 2.0, n); }, nullptr, kShort},
        {"divisor infinite", [](int *n) { return scan(kInf, 1.0, 2.0, n); }, nullptr, kShort},
        {"equal codes", [](int *n) { return scan(100, 1.0, 1.0005, n); }, nullptr, kShort},
    });
}

// An interval beyond the signed 16-bit field is refused instead of wrapping.
TEST(DeviceLibDacCommands, ScanIntervalTooLongIsRefused) {
    // 65537 would keep only 1 in its low 16 bits and look like a good interval, so the test must
    // come before the narrowing.
    encoder_cases::checkAll({
        {"quotient 32768", [](int *n) { return scan(4094.0 / 32768.0, 0.0, 4.095, n); }, nullptr,
         kLong},
        {"quotient 65537", [](int *n) { return scan(4094.0 / 65537.0, 0.0, 4.095, n); }, nullptr,
         kLong},
        {"tiny divisor", [](int *n) { return scan(1e-300, 1.0, 2.0, n); }, nullptr, kLong},
    });
}

} // namespace
