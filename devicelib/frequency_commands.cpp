// DDS frequency, ramp and scan commands.
#include "devicelib/alloc.h"
#include "devicelib/byteorder.h"
#include "devicelib/commands.h"
#include "devicelib/messages.h"
#include "devicelib/opcodes.h"

#include <cmath>
#include <cstdint>

thread_local double ddsClock = 0.0;

namespace {

constexpr double kTwoPow32 = 4294967296.0;  // tuning-word full scale
constexpr double kTwoPow35 = 34359738368.0; // 2^32 word scale times 8 clocks per update period
constexpr double kMaxWidth = 400.0;         // MHz at the DDS, exclusive
constexpr double kMaxTime = 1e9;            // ms, exclusive
constexpr double kMaxRate = 100.0;          // MHz per ms at the DDS, inclusive
constexpr double kMaxInterval = 65535.0;    // the interval field holds 16 bits
constexpr double kMinStep = -2147483648.0;  // the step field is a signed 32-bit int
constexpr double kMaxStep = 2147483647.0;

constexpr int kSetFreqSize = 6;
constexpr int kRampSize = 7;
constexpr int kScanSize = 12;
constexpr unsigned char kScanConstant = 0x01; // fixed byte 1 of a scan command

enum class SweepCheck { Ok, Range, Rate };

struct Sweep {
    std::int32_t step;
    std::uint16_t interval;
};

// Comparisons are written so that a NaN fails every one of them.
SweepCheck checkSweepArguments(double width, double time) {
    const double magnitude = std::fabs(width);
    if (!(magnitude > 0.0) || !(magnitude < kMaxWidth) || !(time > 0.0) || !(time < kMaxTime))
        return SweepCheck::Range;
    if (!(magnitude / time <= kMaxRate))
        return SweepCheck::Rate;
    return SweepCheck::Ok;
}

// Tuning-word change per update period, turned into step and interval. False
// when either would not fit its field, or delta is not finite (DDS clock 0):
// such a sweep is refused rather than sent with a truncated field.
bool computeSweep(double width, double time, Sweep *out) {
    const double delta = width * kTwoPow35 / time / (ddsClock * ddsClock) / 1000.0;
    if (!std::isfinite(delta))
        return false;
    const double magnitude = std::fabs(delta);
    if (magnitude > 1.0) {
        const double step = std::trunc(delta);
        if (step < kMinStep || step > kMaxStep)
            return false;
        *out = {static_cast<std::int32_t>(step), 1};
        return true;
    }
    const double interval = std::trunc(1.0 / magnitude); // magnitude 0 gives inf
    if (!(interval <= kMaxInterval))
        return false;
    *out = {delta > 0.0 ? 1 : -1, static_cast<std::uint16_t>(interval)};
    return true;
}

// The shared sweep tests; records the range or rate message on failure.
bool acceptSweep(double width, double time, const char *rangeMessage, const char *rateMessage,
                 Sweep *out) {
    switch (checkSweepArguments(width, time)) {
    case SweepCheck::Range:
        ZephelLibErr(rangeMessage);
        return false;
    case SweepCheck::Rate:
        ZephelLibErr(rateMessage);
        return false;
    case SweepCheck::Ok:
        break;
    }
    if (!computeSweep(width, time, out)) {
        ZephelLibErr(rangeMessage);
        return false;
    }
    return true;
}

} // namespace

CmdBuffer cmd_setFreq(int profile, double frequency, int *length) {
    CmdBuffer buf = allocCommandBuffer(kSetFreqSize);
    const bool accepted = profile >= 0 && profile <= 3 && frequency > 0.0 &&
                          frequency < ddsClock / 2.0 && std::isfinite(ddsClock);
    // Product first, then quotient. Below half the clock the word stays below
    // 2^31; only an absurd clock near the double range overflows the product.
    // A word truncated to 0 would switch the DDS output off while a frequency
    // above 0 was asked for (an infinite or huge clock gives that): refused.
    const double word = accepted ? std::trunc(frequency * kTwoPow32 / ddsClock) : 0.0;
    if (!accepted || !(word < kTwoPow32) || !(word >= 1.0)) {
        ZephelLibErr(msg::kFrequency);
        *length = 0;
        return buf;
    }
    buf[0] = op::kSetFreq;
    buf[1] = static_cast<unsigned char>(profile);
    putLE32(&buf[2], static_cast<std::uint32_t>(word));
    *length = kSetFreqSize;
    return buf;
}

CmdBuffer cmd_beginDDSRamp(double width, double time, int *length) {
    CmdBuffer buf = allocCommandBuffer(kRampSize);
    Sweep sweep{};
    if (!acceptSweep(width, time, msg::kRampRange, msg::kRampRate, &sweep)) {
        *length = 0;
        return buf;
    }
    buf[0] = op::kBeginDDSRamp;
    putLEInt32(&buf[1], sweep.step);
    putLE16(&buf[5], sweep.interval);
    *length = kRampSize;
    return buf;
}

CmdBuffer cmd_ScanDDS(double width, double time, int *length) {
    CmdBuffer buf = allocCommandBuffer(kScanSize);
    Sweep sweep{};
    if (!acceptSweep(width, time, msg::kScanRange, msg::kScanRate, &sweep)) {
        *length = 0;
        return buf;
    }
    // Accepted times are below 10^9 ms: the whole milliseconds fit 32 bits.
    const auto timeWord = static_cast<std::uint32_t>(time);
    buf[0] = op::kScanDDS;
    buf[1] = kScanConstant;
    putLEInt32(&buf[2], sweep.step);
    putLE16(&buf[6], sweep.interval);
    putLE32(&buf[8], timeWord);
    *length = kScanSize;
    return buf;
}

CmdBuffer cmd_StopDDSRamp(int *length) {
    CmdBuffer buf = allocCommandBuffer(1);
    buf[0] = op::kStopDDSRamp;
    *length = 1;
    return buf;
}

CmdBuffer cmd_StopDDSScan(int *length) {
    // The controller has no stop-scan encoding: nothing to send.
    *length = 0;
    return nullptr;
}
