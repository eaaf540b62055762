// DAC output commands: 12-bit codes, one code per millivolt from 0 to 4.095 V.
#include "devicelib/alloc.h"
#include "devicelib/byteorder.h"
#include "devicelib/commands.h"
#include "devicelib/messages.h"
#include "devicelib/opcodes.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kFullScaleCode = 4095.0; // highest DAC code
constexpr double kFullScaleVolts = 4.095; // voltage of the highest code
constexpr double kMaxInterval = 32767.0;  // the interval field is read as signed 16-bit
constexpr std::uint16_t kScanStep = 1;    // constant field at offset 3 of a DAC scan

constexpr int kSetDacSize = 3;
constexpr int kDacScanSize = 9;

// Multiply first, then divide: the order the scan has always used.
std::uint16_t scanCode(double volts) {
    return static_cast<std::uint16_t>(kFullScaleCode * volts / kFullScaleVolts);
}

// The message for a quotient that gives no usable interval, or null.
const char *intervalFault(double quotient) {
    if (!std::isfinite(quotient) || quotient < 1.0)
        return msg::kDacScanShort;
    if (quotient >= kMaxInterval + 1.0)
        return msg::kDacScanLong; // would wrap in the 16-bit field
    return nullptr;
}

} // namespace

CmdBuffer cmd_setDac(double voltage, int *length) {
    CmdBuffer buf = allocCommandBuffer(kSetDacSize);
    if (!(voltage >= 0.0 && voltage <= kFullScaleVolts)) { // NaN fails too
        ZephelLibErr(msg::kDacVoltage);
        *length = 0;
        return buf;
    }
    // Divide first, then multiply; 4.095 V gives exactly 4095.
    const auto code = static_cast<std::uint16_t>(kFullScaleCode * (voltage / kFullScaleVolts));
    buf[0] = op::kSetDac;
    putLE16(&buf[1], code);
    *length = kSetDacSize;
    return buf;
}

CmdBuffer cmd_dacScan(double spanDivisor, double lowVoltage, double highVoltage, int *length) {
    CmdBuffer buf = allocCommandBuffer(kDacScanSize);
    if (!(highVoltage > lowVoltage) || !(lowVoltage >= 0.0) || !(highVoltage <= kFullScaleVolts)) {
        ZephelLibErr(msg::kDacScanBounds);
        *length = 0;
        return buf;
    }
    *length = kDacScanSize;
    buf[0] = op::kDacScan;
    putLE16(&buf[5], scanCode(lowVoltage));
    putLE16(&buf[7], scanCode(highVoltage));
    putLE16(&buf[3], kScanStep);
    // The codes and the step are taken back as they stand in the command.
    const double span = static_cast<double>(getLE16(&buf[7])) - getLE16(&buf[5]);
    const double quotient = span / (spanDivisor / getLE16(&buf[3]));
    if (const char *fault = intervalFault(quotient)) {
        // The interval field is left unwritten: the rejected bytes are never read.
        ZephelLibErr(fault);
        *length = 0;
        return buf;
    }
    putLE16(&buf[1], static_cast<std::uint16_t>(static_cast<int>(quotient)));
    return buf;
}
