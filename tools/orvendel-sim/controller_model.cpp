#include "tools/orvendel-sim/controller_model.h"

#include "app/core/decode/decoder.h"
#include "tools/orvendel-sim/messages.h"

#include <type_traits>

namespace sim {

namespace {

constexpr std::size_t SNAPSHOT_FIELDS = 17; // the most a state line shows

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

ApplyResult ControllerModel::apply(DecodedCommand cmd) {
    ApplyResult result;
    if (cmd.event) {
        append(std::move(cmd), result);
        return result;
    }
    if (isControl(cmd.opcode)) {
        control(cmd, result);
        return result;
    }
    if (!cmd.problems.empty()) {
        result.notes.push_back(
            {"ignored", msg::sim::ignoredCommand(cmd.name, joined(cmd.problems)), {}});
        return result;
    }
    execute(cmd);
    result.notes.push_back({"executed", msg::sim::executed(cmd.name), {}});
    result.deviceChanged = true;
    return result;
}

void ControllerModel::append(DecodedCommand &&event, ApplyResult &result) {
    if (ram_->size() >= MAX_EVENTS) {
        result.notes.push_back(eventsNote("full", msg::sim::eventListFull(MAX_EVENTS), MAX_EVENTS));
        result.listFull = true;
        return;
    }
    if (ram_.use_count() > 1) // a flash slot holds this list: it must stay as saved
        ram_ = std::make_shared<EventList>(*ram_);
    ram_->push_back(std::move(event));
}

void ControllerModel::control(const DecodedCommand &cmd, ApplyResult &result) {
    if (cmd.opcode == OP_CLEAR_EVENTS) {
        const std::size_t dropped = ram_->size();
        result.notes.push_back(eventsNote("cleared", msg::sim::cleared(dropped), dropped));
        if (ram_.use_count() > 1)
            ram_ = std::make_shared<EventList>();
        else
            ram_->clear(); // keeps its room for the next list
        started_ = false;
        return;
    }
    const unsigned value = std::get<ByteValue>(cmd.data).value;
    if (cmd.opcode != OP_START_SEQ && value >= FLASH_SLOT_COUNT) {
        result.notes.push_back(
            {"invalidSlot", msg::sim::invalidSlot(value), {{"slot", std::int64_t{value}}}});
        return;
    }
    if (!cmd.problems.empty()) {
        result.notes.push_back(
            {"ignored", msg::sim::ignoredCommand(cmd.name, joined(cmd.problems)), {}});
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
    result.notes.push_back({"stopped", msg::sim::kStopped, {}});
}

void ControllerModel::saveToFlash(int slot, ApplyResult &result) {
    flash_[static_cast<std::size_t>(slot)] = ram_;
    const std::size_t events = ram_->size();
    result.notes.push_back(slotNote("saved", msg::sim::saved(slot, events), slot, events));
}

void ControllerModel::runFlash(int slot, ApplyResult &result) {
    const auto &stored = flash_[static_cast<std::size_t>(slot)];
    if (!stored) {
        result.notes.push_back(
            {"emptySlot", msg::sim::emptySlot(slot), {{"slot", std::int64_t{slot}}}});
        return;
    }
    ram_ = stored;
    const std::size_t events = ram_->size();
    result.notes.push_back(slotNote("loaded", msg::sim::loaded(slot, events), slot, events));
    startSequence(result);
}

void ControllerModel::startSequence(ApplyResult &result) {
    started_ = true;
    result.notes.push_back(eventsNote("started", msg::sim::started(ram_->size()), ram_->size()));
    for (const DecodedCommand &event : *ram_) {
        if (isControl(event.opcode))
            result.notes.push_back({"skipped", msg::sim::skippedInSequence(event.name), {}});
        else if (!event.problems.empty())
            result.notes.push_back(
                {"ignored", msg::sim::ignoredCommand(event.name, joined(event.problems)), {}});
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
    Fields f;
    f.reserve(SNAPSHOT_FIELDS);
    forEachStateValue([&f](std::string_view key, auto value) {
        if constexpr (std::is_same_v<decltype(value), std::string_view>)
            f.push_back({std::string(key), std::string(value)});
        else
            f.push_back({std::string(key), value});
    });
    return f;
}

} // namespace sim
