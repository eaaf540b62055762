// The decoded fields of a command and their physical meaning, as named
// values for output.
#pragma once

#include "app/core/decode/decoded_command.h"
#include "app/core/decode/decoder.h"
#include "app/core/decode/fields.h"

#include <cstdint>
#include <string_view>

namespace sim {

// Fields of the command's data only (not offset, name or bytes). Physical
// values that need the DDS clock are left out when it is unknown.
Fields describeCommand(const DecodedCommand &cmd);

// The same fields in the same order, handed one by one to
// `add(std::string_view key, value)` with a value of std::int64_t or double;
// keys are texts of static storage. The simulator writes every command it
// receives through this, without a list made for it.
template <class Add> void forEachCommandField(const DecodedCommand &cmd, Add &&add);

namespace detail {

// The name under which a one-byte value is shown, by opcode.
constexpr std::string_view byteValueKey(std::uint8_t opcode) {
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
    default:
        return "flag";
    }
}

template <class Add> struct FieldVisitor {
    const DecodedCommand &cmd;
    Add &add;

    static std::int64_t num(std::int64_t v) { return v; }

    void sweepPhysics(std::int32_t step, std::uint16_t interval, double clock) const {
        add(std::string_view("stepMHz"), sweepStepMHz(step, clock));
        add(std::string_view("intervalUs"), sweepIntervalUs(interval, clock));
        if (auto rate = sweepRateMHzPerMs(step, interval, clock))
            add(std::string_view("rateMHzPerMs"), *rate);
    }

    void operator()(const NoData &) const {}
    void operator()(const ByteValue &v) const { add(byteValueKey(cmd.opcode), num(v.value)); }
    void operator()(const FrequencyWord &v) const {
        add(std::string_view("profile"), num(v.profile));
        add(std::string_view("word"), num(v.word));
        if (cmd.clockMHz)
            add(std::string_view("freqMHz"), ddsFrequencyMHz(v.word, *cmd.clockMHz));
    }
    void operator()(const PfdFlags &v) const {
        add(std::string_view("flags"), num(v.byte));
        add(std::string_view("first"), num(v.first));
        add(std::string_view("second"), num(v.second));
        add(std::string_view("third"), num(v.third));
    }
    void operator()(const CpCurrent &v) const {
        add(std::string_view("currentByte"), num(v.currentByte));
        add(std::string_view("rangeByte"), num(v.rangeByte));
        add(std::string_view("cp1"), num(v.setting1));
        add(std::string_view("cp2"), num(v.setting2));
        if (v.setting3)
            add(std::string_view("cp3"), num(*v.setting3));
    }
    void operator()(const Ramp &v) const {
        add(std::string_view("step"), num(v.step));
        add(std::string_view("interval"), num(v.interval));
        if (cmd.clockMHz)
            sweepPhysics(v.step, v.interval, *cmd.clockMHz);
    }
    void operator()(const Scan &v) const {
        add(std::string_view("constant"), num(v.constant));
        add(std::string_view("step"), num(v.step));
        add(std::string_view("interval"), num(v.interval));
        add(std::string_view("timeMs"), num(v.timeMs));
        if (!cmd.clockMHz)
            return;
        sweepPhysics(v.step, v.interval, *cmd.clockMHz);
        if (auto rate = sweepRateMHzPerMs(v.step, v.interval, *cmd.clockMHz))
            add(std::string_view("widthMHz"), *rate * v.timeMs);
    }
    void operator()(const DacCode &v) const {
        add(std::string_view("code"), num(v.code));
        add(std::string_view("volts"), dacVolts(v.code));
    }
    void operator()(const DacScan &v) const {
        add(std::string_view("interval"), num(v.interval));
        add(std::string_view("constant"), num(v.constant));
        add(std::string_view("lowCode"), num(v.lowCode));
        add(std::string_view("highCode"), num(v.highCode));
        add(std::string_view("lowVolts"), dacVolts(v.lowCode));
        add(std::string_view("highVolts"), dacVolts(v.highCode));
    }
    void operator()(const Switches &v) const {
        add(std::string_view("switches"), num(v.byte));
        add(std::string_view("first"), num(v.first));
        add(std::string_view("second"), num(v.second));
    }
};

} // namespace detail

template <class Add> void forEachCommandField(const DecodedCommand &cmd, Add &&add) {
    std::visit(detail::FieldVisitor<Add>{cmd, add}, cmd.data);
}

} // namespace sim
