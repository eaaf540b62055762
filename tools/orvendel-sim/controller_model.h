// What one controller holds: the event list in RAM, the five flash slots,
// whether a sequence runs, and the state of its DDS, phase detector, charge
// pump, switches and DAC.
//
// Commands behind the event marker are appended to the RAM list and take
// effect when the sequence starts. Commands without the marker act at once:
// clearEvents empties the list, startSeq starts or stops it, setAutoConfig
// and exctAutoConfig save and run flash slots, and every device command
// changes the device state directly. A command carrying a value that no
// encoder produces is reported and changes nothing.
//
// The RAM list holds at most MAX_EVENTS commands; an event beyond is refused
// and the connection that sent it is dropped, so a flood of events cannot grow
// the simulator without end. Flash slots share their lists with RAM: saving,
// running a slot and starting never copy a list; RAM takes its own copy only
// when an event is appended to a list a slot still holds.
#pragma once

#include "app/core/decode/decoded_command.h"
#include "app/core/decode/decoder.h"
#include "app/core/decode/fields.h"
#include "app/core/decode/protocol.h"
#include "tools/orvendel-sim/messages.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Everything a state line shows of the device but the count of frequency
// updates: output keeps a state line's text for as long as these stay equal,
// so every setting the line shows belongs here.
struct DeviceSettings {
    std::optional<bool> ddsPowered;
    int activeProfile = 0;
    std::array<std::optional<std::uint32_t>, 4> profileWords{};
    std::optional<int> pfdDivider;
    std::optional<int> cpReference;
    std::optional<std::uint8_t> cpCurrentByte;
    std::optional<std::uint8_t> cpRangeByte;
    std::optional<std::uint8_t> pfdFlags;
    std::optional<std::uint8_t> switches;
    std::optional<std::uint16_t> dacCode;
    std::string sweep;   // the running DDS ramp or scan, empty when none
    std::string dacScan; // the last DAC scan asked for, empty when none

    bool operator==(const DeviceSettings &) const = default;
};

struct DeviceState : DeviceSettings {
    int frequencyUpdates = 0;
};

// One change of the model worth telling: `change` is a short key
// (cleared, started, stopped, saved, loaded, emptySlot, invalidSlot,
// ignored, executed, skipped), `text` the line for people.
struct ModelNote {
    std::string change;
    std::string text;
    Fields fields;
    // Tells what varied RAM loads change every time (a lock frequency), so
    // that a kept line of it would be written over before it came again.
    bool varying = false;
};

struct ApplyResult {
    std::span<const ModelNote> notes; // held by the model until its next apply
    bool deviceChanged = false;       // the device state may differ: worth a state line
    bool listFull = false;            // the event found no room: drop the rest of the connection
};

// An event as the RAM list keeps it: the command's bytes and fields, without
// its place in the stream or its problem texts. A RAM load's events are taken
// and dropped over and over; kept this small, taking one is a few stores and
// dropping a list needs no pass over it. A bad event's problems are told
// again from its bytes when it is run.
struct ListEvent {
    // Made in its place in the list: one built aside and copied in is read
    // back across the stores that made it, which stalls.
    explicit ListEvent(const DecodedCommand &cmd)
        : data(cmd.data), bytes(cmd.bytes), opcode(cmd.opcode), hasProblems(!cmd.problems.empty()) {
    }

    CommandData data;
    CommandBytes bytes; // as received, marker included
    std::uint8_t opcode = 0;
    bool hasProblems = false;
};

using EventList = std::vector<ListEvent>;

class ControllerModel {
  public:
    // Far above the 38 commands of the longest RAM load; six full lists (RAM
    // and the five slots) stay within a few megabytes.
    static constexpr std::size_t MAX_EVENTS = 4096;

    explicit ControllerModel(std::optional<double> clockMHz = std::nullopt) : clock_(clockMHz) {}

    // An event is kept in the RAM list. Most commands of a RAM load are events
    // for a list RAM alone holds: taken here, inline, such an event costs a
    // push and no more.
    ApplyResult apply(const DecodedCommand &cmd) {
        if (cmd.event && ram_->size() < MAX_EVENTS && ram_.use_count() == 1) {
            noteCount_ = 0;
            ram_->emplace_back(cmd);
            return {};
        }
        return applyOther(cmd);
    }

    const EventList &ramEvents() const { return *ram_; }
    bool started() const { return started_; }
    // Null for a slot never saved into.
    std::shared_ptr<const EventList> flashSlot(int slot) const {
        return flash_.at(static_cast<std::size_t>(slot));
    }
    const DeviceState &device() const { return device_; }
    std::optional<double> clockMHz() const { return clock_; }

    // The device state and the list's size as named values.
    Fields snapshot() const;

    // The same values, handed one by one to `add(std::string_view key, value)`
    // with a value of std::int64_t, bool, double or std::string_view: a state
    // line is written without a list made for it.
    template <class Add> void forEachStateValue(Add &&add) const;

  private:
    // A value a note shows beside its text.
    struct NoteField {
        std::string_view key;
        std::int64_t value;
    };

    ApplyResult applyOther(const DecodedCommand &cmd);

    // The next note of this apply, its text left to be written over. Notes
    // are kept from one apply to the next and written over, texts and fields
    // in place, so that telling a change takes no new room.
    ModelNote &note(std::string_view change, std::initializer_list<NoteField> fields);
    ModelNote &note(std::string_view change, std::string_view text,
                    std::initializer_list<NoteField> fields = {});

    void append(const DecodedCommand &event, ApplyResult &result);
    void control(const DecodedCommand &cmd, ApplyResult &result);
    void startOrStop(bool start, ApplyResult &result);
    void saveToFlash(int slot);
    void runFlash(int slot, ApplyResult &result);
    void startSequence(ApplyResult &result);
    void execute(std::uint8_t opcode, const CommandData &data);
    std::optional<msg::sim::LockSide> lockSide() const;

    std::optional<double> clock_;
    // A list is changed only while RAM alone holds it.
    std::shared_ptr<EventList> ram_ = std::make_shared<EventList>();
    std::array<std::shared_ptr<EventList>, FLASH_SLOT_COUNT> flash_{};
    bool started_ = false;
    DeviceState device_;
    std::optional<Scan> scan_;     // the running DDS scan's words, beside device_.sweep
    std::vector<ModelNote> notes_; // the first noteCount_ are the last apply's
    std::size_t noteCount_ = 0;
};

template <class Add> void ControllerModel::forEachStateValue(Add &&add) const {
    const DeviceState &d = device_;
    const auto addSet = [&add](std::string_view key, const auto &value) {
        if (value)
            add(key, static_cast<std::int64_t>(*value));
    };
    add("events", static_cast<std::int64_t>(ram_->size()));
    add("started", started_);
    if (d.ddsPowered)
        add("ddsPower", std::int64_t{*d.ddsPowered ? 1 : 0});
    add("profile", std::int64_t{d.activeProfile});
    const auto &word = d.profileWords[static_cast<std::size_t>(d.activeProfile)];
    addSet("word", word);
    if (word && clock_)
        add("freqMHz", ddsFrequencyMHz(*word, *clock_));
    addSet("divider", d.pfdDivider);
    addSet("cpRef", d.cpReference);
    addSet("cpCurrentByte", d.cpCurrentByte);
    addSet("cpRangeByte", d.cpRangeByte);
    addSet("pfdFlags", d.pfdFlags);
    addSet("switches", d.switches);
    addSet("dacCode", d.dacCode);
    if (d.dacCode)
        add("dacVolts", dacVolts(*d.dacCode));
    if (!d.sweep.empty())
        add("sweep", std::string_view(d.sweep));
    if (!d.dacScan.empty())
        add("dacScan", std::string_view(d.dacScan));
    add("frequencyUpdates", std::int64_t{d.frequencyUpdates});
}

} // namespace sim
