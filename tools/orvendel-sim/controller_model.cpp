#include "tools/orvendel-sim/controller_model.h"

#include "app/core/decode/decoder.h"
#include "tools/orvendel-sim/line_writer.h"
#include "tools/orvendel-sim/messages.h"

#include <algorithm>
#include <cmath>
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

std::string_view nameOf(const ListEvent &event) {
    return findFormat(event.opcode)->name;
}

// Problems are rare and the list keeps no texts of them: they are told again
// from the bytes, which give the same as when the event came.
std::vector<std::string> problemsOf(const ListEvent &event) {
    return decodeCommand(std::span(event.bytes.data(), event.bytes.size())).problems;
}

// A list made afresh for RAM starts with room for a RAM load or two, so that
// filling it does not take new room event by event.
constexpr std::size_t LIST_ROOM = 64;

std::shared_ptr<EventList> freshList(const EventList *from = nullptr) {
    auto list = std::make_shared<EventList>();
    list->reserve(std::max(LIST_ROOM, from ? 2 * from->size() : 0));
    if (from)
        list->assign(from->begin(), from->end());
    return list;
}

// The sweep texts are written over the device's own string: a sequence run
// again and again sets them without taking new room.
void describeScan(const Scan &s, std::string &out) {
    writeParts(out, "scan step ", s.step, " interval ", s.interval, " time ", s.timeMs, " ms");
}

void describeRamp(const Ramp &r, std::string &out) {
    writeParts(out, "ramp step ", r.step, " interval ", r.interval);
}

void describeDacScan(const DacScan &s, std::string &out) {
    writeParts(out, "codes ", s.lowCode, " to ", s.highCode, " interval ", s.interval);
}

} // namespace

ApplyResult ControllerModel::applyOther(const DecodedCommand &cmd) {
    noteCount_ = 0;
    ApplyResult result;
    if (cmd.event) {
        append(cmd, result);
    } else if (isControl(cmd.opcode)) {
        control(cmd, result);
    } else if (!cmd.problems.empty()) {
        note("ignored", msg::sim::ignoredCommand(cmd.name, joined(cmd.problems)));
    } else {
        execute(cmd.opcode, cmd.data);
        msg::sim::executed(note("executed", {}).text, cmd.name);
        result.deviceChanged = true;
    }
    result.notes = std::span<const ModelNote>(notes_.data(), noteCount_);
    return result;
}

ModelNote &ControllerModel::note(std::string_view change, std::initializer_list<NoteField> fields) {
    if (noteCount_ == notes_.size())
        notes_.emplace_back();
    ModelNote &n = notes_[noteCount_++];
    n.change.assign(change);
    n.varying = false;
    // Field by field over the note's own: the same few keys come again and again.
    n.fields.resize(fields.size());
    auto f = n.fields.begin();
    for (const NoteField &given : fields) {
        if (f->key != given.key)
            f->key.assign(given.key);
        f->value = given.value;
        ++f;
    }
    return n;
}

ModelNote &ControllerModel::note(std::string_view change, std::string_view text,
                                 std::initializer_list<NoteField> fields) {
    ModelNote &n = note(change, fields);
    n.text.assign(text);
    return n;
}

void ControllerModel::append(const DecodedCommand &event, ApplyResult &result) {
    if (ram_->size() >= MAX_EVENTS) {
        note("full", msg::sim::eventListFull(MAX_EVENTS),
             {{"events", static_cast<std::int64_t>(MAX_EVENTS)}});
        result.listFull = true;
        return;
    }
    if (ram_.use_count() > 1) // a flash slot holds this list: it must stay as saved
        ram_ = freshList(ram_.get());
    ram_->emplace_back(event);
}

void ControllerModel::control(const DecodedCommand &cmd, ApplyResult &result) {
    if (cmd.opcode == OP_CLEAR_EVENTS) {
        const std::size_t dropped = ram_->size();
        msg::sim::cleared(note("cleared", {{"events", static_cast<std::int64_t>(dropped)}}).text,
                          dropped);
        if (ram_.use_count() > 1)
            ram_ = freshList();
        else
            ram_->clear(); // keeps its room for the next list
        started_ = false;
        return;
    }
    const unsigned value = std::get<ByteValue>(cmd.data).value;
    if (cmd.opcode != OP_START_SEQ && value >= FLASH_SLOT_COUNT) {
        note("invalidSlot", msg::sim::invalidSlot(value), {{"slot", value}});
        return;
    }
    if (!cmd.problems.empty()) {
        note("ignored", msg::sim::ignoredCommand(cmd.name, joined(cmd.problems)));
        return;
    }
    if (cmd.opcode == OP_START_SEQ)
        startOrStop(value == 1, result);
    else if (cmd.opcode == OP_SET_AUTO_CONFIG)
        saveToFlash(static_cast<int>(value));
    else
        runFlash(static_cast<int>(value), result);
}

void ControllerModel::startOrStop(bool start, ApplyResult &result) {
    if (start) {
        startSequence(result);
        return;
    }
    started_ = false;
    note("stopped", msg::sim::kStopped);
}

void ControllerModel::saveToFlash(int slot) {
    flash_[static_cast<std::size_t>(slot)] = ram_;
    const std::size_t events = ram_->size();
    msg::sim::saved(
        note("saved", {{"slot", slot}, {"events", static_cast<std::int64_t>(events)}}).text, slot,
        events);
}

void ControllerModel::runFlash(int slot, ApplyResult &result) {
    const auto &stored = flash_[static_cast<std::size_t>(slot)];
    if (!stored) {
        note("emptySlot", msg::sim::emptySlot(slot), {{"slot", slot}});
        return;
    }
    ram_ = stored;
    const std::size_t events = ram_->size();
    msg::sim::loaded(
        note("loaded", {{"slot", slot}, {"events", static_cast<std::int64_t>(events)}}).text, slot,
        events);
    startSequence(result);
}

void ControllerModel::startSequence(ApplyResult &result) {
    started_ = true;
    const std::size_t startedAt = noteCount_;
    const std::size_t events = ram_->size();
    note("started", {{"events", static_cast<std::int64_t>(events)}});
    for (const ListEvent &event : *ram_) {
        if (isControl(event.opcode))
            msg::sim::skippedInSequence(note("skipped", {}).text, nameOf(event));
        else if (event.hasProblems)
            note("ignored", msg::sim::ignoredCommand(nameOf(event), joined(problemsOf(event))));
        else
            execute(event.opcode, event.data);
    }
    // Written once the events have run, for what they made of the lock. Notes
    // added while running may have moved the started one.
    ModelNote &started = notes_[startedAt];
    const std::optional<msg::sim::LockSide> lock = lockSide();
    msg::sim::started(started.text, events, lock);
    started.varying = lock.has_value();
    result.deviceChanged = true;
}

// The lock frequency f = sign x DDS x 16 x divider; a scan's change of it
// over its time is sign x step x steps x clock / 2^32 x 16 x divider, with
// steps = floor(time x 125 x clock / interval) (8 clock cycles an update).
// Told only when the clock, the active word and the divider are all known.
std::optional<msg::sim::LockSide> ControllerModel::lockSide() const {
    const DeviceState &d = device_;
    const auto &word = d.profileWords[static_cast<std::size_t>(d.activeProfile)];
    if (!clock_ || !word || !d.pfdDivider || *d.pfdDivider <= 0)
        return std::nullopt;
    constexpr double kLockPerDds = 16.0;
    constexpr double kUpdatesPerMsPerMHz = 125.0;
    constexpr double kTwoPow32 = 4294967296.0;
    const double sign = d.cpReference == 1 ? -1.0 : 1.0;
    const double perDds = sign * kLockPerDds * *d.pfdDivider;
    msg::sim::LockSide lock;
    lock.lockMHz = ddsFrequencyMHz(*word, *clock_) * perDds;
    lock.divider = *d.pfdDivider;
    if (!scan_ || scan_->interval == 0)
        return lock;
    const double steps =
        std::floor(scan_->timeMs * kUpdatesPerMsPerMHz * *clock_ / scan_->interval);
    lock.scanMHz = scan_->step * steps * *clock_ / kTwoPow32 * perDds;
    lock.scanMs = scan_->timeMs;
    return lock;
}

void ControllerModel::execute(std::uint8_t opcode, const CommandData &data) {
    DeviceState &d = device_;
    const auto byteValue = [&data] { return std::get<ByteValue>(data).value; };
    switch (opcode) {
    case OP_POWER_DDS:
        d.ddsPowered = byteValue() == 1;
        break;
    case OP_DDS_RESET:
        d.profileWords = {};
        d.activeProfile = 0;
        d.sweep.clear();
        scan_.reset();
        break;
    case OP_FUD:
        ++d.frequencyUpdates;
        break;
    case OP_SET_PROFILE:
        d.activeProfile = byteValue();
        break;
    case OP_SET_FREQ: {
        const auto &f = std::get<FrequencyWord>(data);
        d.profileWords[f.profile] = f.word;
        break;
    }
    case OP_POWER_PFD:
        d.pfdFlags = std::get<PfdFlags>(data).byte;
        break;
    case OP_SET_CP_REF:
        d.cpReference = byteValue();
        break;
    case OP_SET_PFD_DIV:
        d.pfdDivider = byteValue();
        break;
    case OP_SET_CP_CURRENT:
        d.cpCurrentByte = std::get<CpCurrent>(data).currentByte;
        d.cpRangeByte = std::get<CpCurrent>(data).rangeByte;
        break;
    case OP_SCAN_DDS:
        describeScan(std::get<Scan>(data), d.sweep);
        scan_ = std::get<Scan>(data);
        break;
    case OP_STOP_DDS_RAMP:
        d.sweep.clear();
        scan_.reset();
        break;
    case OP_BEGIN_DDS_RAMP:
        describeRamp(std::get<Ramp>(data), d.sweep);
        scan_.reset();
        break;
    case OP_SET_DAC:
        d.dacCode = std::get<DacCode>(data).code;
        break;
    case OP_DAC_SCAN:
        describeDacScan(std::get<DacScan>(data), d.dacScan);
        break;
    case OP_SET_SWITCHES:
        d.switches = std::get<Switches>(data).byte;
        break;
    default: // waitForTrigger, tcpTrig, forceMonCon: nothing held
        break;
    }
}

Fields ControllerModel::snapshot() const {
    Fields f;
    f.reserve(SNAPSHOT_FIELDS);
    forEachStateValue([&f](std::string_view key, auto value) {
        // Text values arrive as views and are copied, so the snapshot stays valid when the
        // device's strings change.
        if constexpr (std::is_same_v<decltype(value), std::string_view>)
            f.push_back({std::string(key), std::string(value)});
        else
            f.push_back({std::string(key), value});
    });
    return f;
}

} // namespace sim
