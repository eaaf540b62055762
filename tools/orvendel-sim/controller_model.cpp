#include "tools/orvendel-sim/controller_model.h"

#include "app/core/decode/decoder.h"
#include "tools/orvendel-sim/messages.h"

namespace sim {

namespace {

// Commands that act on the event list and the flash slots, never on the device.
bool isControl(std::uint8_t opcode) {
    return opcode == OP_CLEAR_EVENTS || opcode == OP_SET_AUTO_CONFIG ||
           opcode == OP_EXCT_AUTO_CONFIG || opcode == OP_START_SEQ;
}

std::string joined(const std::vector<std::string> &parts) {
    std::string text;
    for (const std::string &p : parts)
        text += (text.empty() ? "" : "; ") + p;
    return text;
}

ModelNote eventsNote(std::string change, std::string text, std::size_t events) {
    return {std::move(change), std::move(text), {{"events", static_cast<std::int64_t>(events)}}};
}

ModelNote slotNote(std::string change, std::string text, int slot, std::size_t events) {
    return {std::move(change),
            std::move(text),
            {{"slot", std::int64_t{slot}}, {"events", static_cast<std::int64_t>(events)}}};
}

std::string describeScan(const Scan &s) {
    return "scan step " + std::to_string(s.step) + " interval " + std::to_string(s.interval) +
           " time " + std::to_string(s.timeMs) + " ms";
}

std::string describeRamp(const Ramp &r) {
    return "ramp step " + std::to_string(r.step) + " interval " + std::to_string(r.interval);
}

std::string describeDacScan(const DacScan &s) {
    return "codes " + std::to_string(s.lowCode) + " to " + std::to_string(s.highCode) +
           " interval " + std::to_string(s.interval);
}

} // namespace

ApplyResult ControllerModel::apply(const DecodedCommand &cmd) {
    ApplyResult result;
    if (cmd.event) {
        ram_.push_back(cmd);
        return result;
    }
    if (isControl(cmd.opcode)) {
        control(cmd, result);
        return result;
    }
    if (!cmd.problems.empty()) {
        result.notes.push_back(
            {"ignored", msg::ignoredCommand(cmd.name, joined(cmd.problems)), {}});
        return result;
    }
    execute(cmd);
    result.notes.push_back({"executed", msg::executed(cmd.name), {}});
    result.deviceChanged = true;
    return result;
}

void ControllerModel::control(const DecodedCommand &cmd, ApplyResult &result) {
    if (cmd.opcode == OP_CLEAR_EVENTS) {
        result.notes.push_back(eventsNote("cleared", msg::cleared(ram_.size()), ram_.size()));
        ram_.clear();
        started_ = false;
        return;
    }
    const unsigned value = std::get<ByteValue>(cmd.data).value;
    if (cmd.opcode != OP_START_SEQ && value >= FLASH_SLOT_COUNT) {
        result.notes.push_back(
            {"invalidSlot", msg::invalidSlot(value), {{"slot", std::int64_t{value}}}});
        return;
    }
    if (!cmd.problems.empty()) {
        result.notes.push_back(
            {"ignored", msg::ignoredCommand(cmd.name, joined(cmd.problems)), {}});
        return;
    }
    if (cmd.opcode == OP_START_SEQ)
        startOrStop(value == 1, result);
    else if (cmd.opcode == OP_SET_AUTO_CONFIG)
        saveToFlash(static_cast<int>(value), result);
    else
        runFlash(static_cast<int>(value), result);
}

void ControllerModel::startOrStop(bool start, ApplyResult &result) {
    if (start) {
        startSequence(result);
        return;
    }
    started_ = false;
    result.notes.push_back({"stopped", msg::STOPPED, {}});
}

void ControllerModel::saveToFlash(int slot, ApplyResult &result) {
    flash_[static_cast<std::size_t>(slot)] = ram_;
    result.notes.push_back(slotNote("saved", msg::saved(slot, ram_.size()), slot, ram_.size()));
}

void ControllerModel::runFlash(int slot, ApplyResult &result) {
    const auto &stored = flash_[static_cast<std::size_t>(slot)];
    if (!stored) {
        result.notes.push_back({"emptySlot", msg::emptySlot(slot), {{"slot", std::int64_t{slot}}}});
        return;
    }
    ram_ = *stored;
    result.notes.push_back(slotNote("loaded", msg::loaded(slot, ram_.size()), slot, ram_.size()));
    startSequence(result);
}

void ControllerModel::startSequence(ApplyResult &result) {
    started_ = true;
    result.notes.push_back(eventsNote("started", msg::started(ram_.size()), ram_.size()));
    for (const DecodedCommand &event : ram_) {
        if (isControl(event.opcode))
            result.notes.push_back({"skipped", msg::skippedInSequence(event.name), {}});
        else if (!event.problems.empty())
            result.notes.push_back(
                {"ignored", msg::ignoredCommand(event.name, joined(event.problems)), {}});
        else
            execute(event);
    }
    result.deviceChanged = true;
}

void ControllerModel::execute(const DecodedCommand &cmd) {
    DeviceState &d = device_;
    const auto byteValue = [&cmd] { return std::get<ByteValue>(cmd.data).value; };
    switch (cmd.opcode) {
    case OP_POWER_DDS:
        d.ddsPowered = byteValue() == 1;
        break;
    case OP_DDS_RESET:
        d.profileWords = {};
        d.activeProfile = 0;
        d.sweep.clear();
        break;
    case OP_FUD:
        ++d.frequencyUpdates;
        break;
    case OP_SET_PROFILE:
        d.activeProfile = byteValue();
        break;
    case OP_SET_FREQ: {
        const auto &f = std::get<FrequencyWord>(cmd.data);
        d.profileWords[f.profile] = f.word;
        break;
    }
    case OP_POWER_PFD:
        d.pfdFlags = std::get<PfdFlags>(cmd.data).byte;
        break;
    case OP_SET_CP_REF:
        d.cpReference = byteValue();
        break;
    case OP_SET_PFD_DIV:
        d.pfdDivider = byteValue();
        break;
    case OP_SET_CP_CURRENT:
        d.cpCurrentByte = std::get<CpCurrent>(cmd.data).currentByte;
        d.cpRangeByte = std::get<CpCurrent>(cmd.data).rangeByte;
        break;
    case OP_SCAN_DDS:
        d.sweep = describeScan(std::get<Scan>(cmd.data));
        break;
    case OP_STOP_DDS_RAMP:
        d.sweep.clear();
        break;
    case OP_BEGIN_DDS_RAMP:
        d.sweep = describeRamp(std::get<Ramp>(cmd.data));
        break;
    case OP_SET_DAC:
        d.dacCode = std::get<DacCode>(cmd.data).code;
        break;
    case OP_DAC_SCAN:
        d.dacScan = describeDacScan(std::get<DacScan>(cmd.data));
        break;
    case OP_SET_SWITCHES:
        d.switches = std::get<Switches>(cmd.data).byte;
        break;
    default: // waitForTrigger, tcpTrig, forceMonCon: nothing held
        break;
    }
}

Fields ControllerModel::snapshot() const {
    const DeviceState &d = device_;
    Fields f{{"events", static_cast<std::int64_t>(ram_.size())}, {"started", started_}};
    const auto add = [&f](const char *key, const auto &value) {
        if (value)
            f.push_back({key, static_cast<std::int64_t>(*value)});
    };
    if (d.ddsPowered)
        f.push_back({"ddsPower", std::int64_t{*d.ddsPowered ? 1 : 0}});
    f.push_back({"profile", std::int64_t{d.activeProfile}});
    const auto &word = d.profileWords[static_cast<std::size_t>(d.activeProfile)];
    add("word", word);
    if (word && clock_)
        f.push_back({"freqMHz", ddsFrequencyMHz(*word, *clock_)});
    add("divider", d.pfdDivider);
    add("cpRef", d.cpReference);
    add("cpCurrentByte", d.cpCurrentByte);
    add("cpRangeByte", d.cpRangeByte);
    add("pfdFlags", d.pfdFlags);
    add("switches", d.switches);
    add("dacCode", d.dacCode);
    if (d.dacCode)
        f.push_back({"dacVolts", dacVolts(*d.dacCode)});
    if (!d.sweep.empty())
        f.push_back({"sweep", d.sweep});
    if (!d.dacScan.empty())
        f.push_back({"dacScan", d.dacScan});
    f.push_back({"frequencyUpdates", std::int64_t{d.frequencyUpdates}});
    return f;
}

} // namespace sim
