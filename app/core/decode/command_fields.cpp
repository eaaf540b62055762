/*
 * Turns a decoded command into a list of named values for output. describeCommand visits the
 * command's variant, and the Describer overload for the type it holds appends the raw fields first
 * and the physical values after them. Frequencies, sweep times and rates need the DDS clock and
 * are added only when the command carries one, while DAC voltages follow from the code alone.
 */
#include "app/core/decode/command_fields.h"

#include "app/core/decode/decoder.h"
#include "app/core/decode/protocol.h"

namespace sim {

namespace {

// Brings the integer fields to one signed type that holds a full 32-bit tuning word and keeps the
// sign of a negative step.
std::int64_t num(std::int64_t v) {
    return v;
}

// The name under which a one-byte value is shown, by opcode.
const char *byteValueKey(std::uint8_t opcode) {
    switch (opcode) {
    case OP_POWER_DDS:
        return "state";
    case OP_SET_PROFILE:
        return "profile";
    case OP_SET_CP_REF:
        return "reference";
    case OP_SET_PFD_DIV:
        return "divider";
    case OP_SET_AUTO_CONFIG:
    case OP_EXCT_AUTO_CONFIG:
        return "slot";
    // Reached by startSeq and tcpTrig, the one-byte commands without a case of their own.
    default:
        return "flag";
    }
}

// An interval of 0 has no rate, so rateMHzPerMs is left out while the other two values are still
// given.
void addSweepPhysics(Fields &f, std::int32_t step, std::uint16_t interval, double clock) {
    f.push_back({"stepMHz", sweepStepMHz(step, clock)});
    f.push_back({"intervalUs", sweepIntervalUs(interval, clock)});
    if (auto rate = sweepRateMHzPerMs(step, interval, clock))
        f.push_back({"rateMHzPerMs", *rate});
}

// Holds references only, so it must not outlive the command and list it was made from. Each
// alternative of CommandData needs an overload here, or std::visit does not compile.
struct Describer {
    const DecodedCommand &cmd;
    Fields &f;

    void operator()(const NoData &) const {}
    void operator()(const ByteValue &v) const {
        f.push_back({byteValueKey(cmd.opcode), num(v.value)});
    }
    // With a 1000 MHz clock the word 0x40000000, a quarter of 2^32, gives 250 MHz.
    void operator()(const FrequencyWord &v) const {
        f.push_back({"profile", num(v.profile)});
        f.push_back({"word", num(v.word)});
        if (cmd.clockMHz)
            f.push_back({"freqMHz", ddsFrequencyMHz(v.word, *cmd.clockMHz)});
    }
    void operator()(const PfdFlags &v) const {
        f.push_back({"flags", num(v.byte)});
        f.push_back({"first", num(v.first)});
        f.push_back({"second", num(v.second)});
        f.push_back({"third", num(v.third)});
    }
    void operator()(const CpCurrent &v) const {
        f.push_back({"currentByte", num(v.currentByte)});
        f.push_back({"rangeByte", num(v.rangeByte)});
        f.push_back({"cp1", num(v.setting1)});
        f.push_back({"cp2", num(v.setting2)});
        // Left out when the bits and range byte match no setting; the raw bytes above still show
        // what came.
        if (v.setting3)
            f.push_back({"cp3", num(*v.setting3)});
    }
    void operator()(const Ramp &v) const {
        f.push_back({"step", num(v.step)});
        f.push_back({"interval", num(v.interval)});
        if (cmd.clockMHz)
            addSweepPhysics(f, v.step, v.interval, *cmd.clockMHz);
    }
    void operator()(const Scan &v) const {
        f.push_back({"constant", num(v.constant)});
        f.push_back({"step", num(v.step)});
        f.push_back({"interval", num(v.interval)});
        f.push_back({"timeMs", num(v.timeMs)});
        if (!cmd.clockMHz)
            return;
        addSweepPhysics(f, v.step, v.interval, *cmd.clockMHz);
        // Width is rate times duration: 2 MHz per ms over 50 ms gives 100 MHz, and a negative step
        // gives a negative width.
        if (auto rate = sweepRateMHzPerMs(v.step, v.interval, *cmd.clockMHz))
            f.push_back({"widthMHz", *rate * v.timeMs});
    }
    void operator()(const DacCode &v) const {
        f.push_back({"code", num(v.code)});
        f.push_back({"volts", dacVolts(v.code)});
    }
    void operator()(const DacScan &v) const {
        f.push_back({"interval", num(v.interval)});
        f.push_back({"constant", num(v.constant)});
        f.push_back({"lowCode", num(v.lowCode)});
        f.push_back({"highCode", num(v.highCode)});
        f.push_back({"lowVolts", dacVolts(v.lowCode)});
        f.push_back({"highVolts", dacVolts(v.highCode)});
    }
    void operator()(const Switches &v) const {
        f.push_back({"switches", num(v.byte)});
        f.push_back({"first", num(v.first)});
        f.push_back({"second", num(v.second)});
    }
};

} // namespace

Fields describeCommand(const DecodedCommand &cmd) {
    Fields fields;
    std::visit(Describer{cmd, fields}, cmd.data);
    return fields;
}

} // namespace sim
