#include "tools/orvendel-tango/offset_lock_core.h"

#include "app/core/controller_actions.h"
#include "app/core/cp1252.h"
#include "app/core/event_list.h"
#include "app/core/hex_text.h"
#include "app/core/sequence_messages.h"
#include "app/core/status_text.h"
#include "devicelib/commands.h"
#include "devicelib/liberrors.h"
#include "tools/orvendel-tango/core_call.h"
#include "tools/orvendel-tango/tango_messages.h"

#include <chrono>
#include <utility>

namespace {

// The program name every journal line of the server carries.
constexpr char kProgram[] = "tango";

// A mode that is neither of the two scans is journalled as Const.
JournalMode journalMode(int mode) {
    return mode == MODE_DDS_SCAN   ? JournalMode::DdsScan
           : mode == MODE_DAC_SCAN ? JournalMode::DacScan
                                   : JournalMode::Const;
}

// Messages as journal lines keep them: without their final line breaks.
std::string withoutBreaks(std::string text) {
    // Breaks inside the text stay: "a\nb\n\n" becomes "a\nb". A text of breaks alone ends up
    // empty, which also ends the loop.
    while (text.ends_with('\n'))
        text.pop_back();
    return text;
}

// Copies the texts out of the global LibErrors, whose count the next command sets back to 0, so a
// report can outlive them.
std::vector<std::string> recordedMessages() {
    std::vector<std::string> out;
    for (int i = 0; i < LibErrors.count; ++i)
        out.push_back(withoutBreaks(LibErrors.messages[i]));
    return out;
}

// Puts a break between lines and none after the last: "a" and "b" give "a\nb". An empty first line
// leaves no break behind it.
std::string joined(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

// The name of a refused slot among the build's value names.
constexpr char kSlotField[] = "slot";

// A conversation's result in the report; the delivery's own texts are kept
// for the journal and the status line, as the panel keeps them.
void takeDelivery(ActionReport &report, int sum, const DeliveryOutcome &delivery, int commands,
                  const CoreCall &call) {
    report.bytes = delivery.bytes;
    report.commands = commands;
    report.note = delivery.note;
    if (sum == 0 && delivery.failures.empty())
        return;
    report.outcome = JournalOutcome::Failed;
    report.messages = delivery.failures;
    report.printed = call.printedLines();
    if (report.messages.empty()) // a failure the link did not name: keep what it printed
        report.messages = report.printed;
}

} // namespace

// slots is shared between devices and must not be null: slots() and flashSave() dereference it.
OffsetLockCore::OffsetLockCore(const LaserProperty &record, int index, std::string device,
                               std::shared_ptr<SlotStore> slots)
    : record_(record), index_(index), device_(std::move(device)), slots_(std::move(slots)),
      journal_(kProgram) {}

// Fills what all actions have in common; ramLoad() adds mode and scan values, oneCommand() the
// slot.
JournalEntry OffsetLockCore::entryFor(JournalAction action, const JournalClient &client) const {
    JournalEntry entry;
    entry.action = action;
    setJournalLaser(entry, index_, record_);
    entry.device = device_;
    entry.client = client;
    return entry;
}

// Journal line, status line and what the controller now holds.
void OffsetLockCore::settle(JournalEntry &entry, ActionReport &report) {
    entry.outcome = report.outcome;
    entry.messages = report.messages;
    if (report.outcome == JournalOutcome::Refused)
        entry.hex.reset();
    report.hostPort = cp1252ToUtf8(entry.host) + ":" + std::to_string(entry.port);
    const auto now = std::chrono::system_clock::now();
    const std::string first = report.messages.empty() ? "" : report.messages.front();
    report.statusLine =
        controllerStatusText(statusClock(now), entry, report.commands, report.bytes, first);
    if (!report.note.empty())
        report.statusLine += " " + report.note;
    report.journalLine = journalLine(kProgram, entry, now);
    report.journalWhy = journal_.append(entry, now);
    last_ = report.outcome;
    lastAction_ = report.statusLine;
    lastActionJson_ = report.journalLine;
}

// Builds the command list from the written values, then either refuses it with the values at fault
// or delivers it whole.
ActionReport OffsetLockCore::ramLoad(const JournalClient &client) {
    // One copy feeds the build, the plan, the journal and loaded_, so all of them speak of the
    // same values.
    const LockSetting asked = setting_;
    JournalEntry entry = entryFor(JournalAction::RamLoad, client);
    entry.mode = journalMode(asked.mode);
    entry.freqMHz = asked.freq;
    entry.endFreqMHz = asked.endFreq;
    entry.scanTimeMs = asked.scanTime;
    ActionReport report;
    {
        CoreCall call;
        const EventListBuild build =
            buildEventList(record_, asked.mode, asked.freq, asked.endFreq, asked.scanTime);
        if (build.dacScanRequested || LibErrors.count > 0) {
            // The plan reads the same build and names the value behind each
            // message, with what would pass for this laser.
            SettingPlan refused = planSetting(
                record_, {index_, asked.mode, asked.freq, asked.endFreq, asked.scanTime});
            report.outcome = JournalOutcome::Refused;
            report.fields = std::move(refused.fields);
            report.messages =
                build.dacScanRequested ? std::move(refused.messages) : recordedMessages();
            report.shown = build.dacScanRequested ? joined(report.messages)
                                                  : std::string(msg::sequence::kReviewHead) + "\n" +
                                                        joined(report.messages);
        } else {
            // Set before delivery, so the journal line of a failed load still shows the list that
            // was meant to go out.
            entry.hex = commandListHex(build.list);
            DeliveryOutcome delivery;
            const int sum = deliverCommandList(record_, build.list, &delivery);
            takeDelivery(report, sum, delivery, build.list.count - 1, call);
        }
    }
    // A refused or failed load leaves held_ and loaded_ alone; loaded_ is what a later flash save
    // records.
    if (report.outcome == JournalOutcome::Sent) {
        held_ = Held::RamLoaded;
        loaded_ = asked;
    }
    settle(entry, report);
    return report;
}

// The caller asks canFlashSave() first, as it is not checked here. The slot comes from the current
// setting, the recorded values from loaded_.
ActionReport OffsetLockCore::flashSave(const JournalClient &client) {
    const int slot = setting_.slot;
    ActionReport report = oneCommand(JournalAction::FlashSave, slot, client);
    if (report.outcome != JournalOutcome::Sent || !loaded_)
        return report;
    // From here canFlashSave() is false until the next RAM load is sent.
    held_ = Held::FlashSaved;
    // The slot keeps what the controller was sent, whatever has been
    // written to the attributes since the RAM load.
    ScanSlot saved{};
    saved.lockFreq = loaded_->freq;
    saved.endFreq = loaded_->endFreq;
    saved.scanTime = loaded_->scanTime;
    saved.mode = loaded_->mode;
    // Comes after settle(), so an unwritten slot file shows only in slotFileWhy: the outcome stays
    // Sent and the journal line does not mention it.
    report.slotFileWhy = slots_->record(index_, slot, saved);
    return report;
}

// Takes its slot as an argument and leaves setting_.slot alone. Once sent, the earlier RAM load no
// longer counts, so loaded_ is dropped and a flash save needs a new load.
ActionReport OffsetLockCore::flashRun(int slot, const JournalClient &client) {
    ActionReport report = oneCommand(JournalAction::FlashRun, slot, client);
    if (report.outcome == JournalOutcome::Sent) {
        held_ = Held::Ready;
        loaded_.reset();
    }
    return report;
}

ActionReport OffsetLockCore::reset(const JournalClient &client) {
    // The 0 only fills the parameter; oneCommand() neither journals nor encodes a slot for a
    // reset.
    ActionReport report = oneCommand(JournalAction::Reset, 0, client);
    if (report.outcome == JournalOutcome::Sent) {
        held_ = Held::Ready;
        loaded_.reset();
    }
    return report;
}

// Encodes the command, refuses it if that fails, otherwise runs the matching conversation and
// settles the report. The callers update held_ and loaded_ afterwards from the outcome.
ActionReport OffsetLockCore::oneCommand(JournalAction action, int slot,
                                        const JournalClient &client) {
    JournalEntry entry = entryFor(action, client);
    if (action != JournalAction::Reset)
        entry.slot = slot;
    ActionReport report;
    {
        CoreCall call;
        // Encoded here too: the journal's hex, and a slot the encoder refuses
        // is refused before any conversation is opened.
        LibErrors.count = 0;
        int length = 0;
        const CmdBuffer bytes = action == JournalAction::Reset ? cmd_ddsReset(&length)
                                : action == JournalAction::FlashSave
                                    ? cmd_setAutoConfig(slot, &length)
                                    : cmd_exctAutoConfig(slot, &length);
        // A recorded message, a null buffer or an empty length each refuse the command on their
        // own.
        if (LibErrors.count > 0 || !bytes || length <= 0) {
            report.outcome = JournalOutcome::Refused;
            report.messages = recordedMessages();
            report.shown = joined(report.messages);
            for (const std::string &message : report.messages)
                report.fields.push_back({kSlotField, message, msg::tango::kSlotRange});
        } else {
            entry.hex = hexPairs(bytes.get(), static_cast<std::size_t>(length));
            DeliveryOutcome delivery;
            const int sum = action == JournalAction::Reset ? resetDDS(record_, &delivery)
                            : action == JournalAction::FlashSave
                                ? saveConfigToFlash(record_, slot, &delivery)
                                : runFlashConfig(record_, slot, &delivery);
            takeDelivery(report, sum, delivery, 1, call);
        }
    }
    settle(entry, report);
    return report;
}

// Judges setting_, which may have moved on from loaded_. It does not go through settle(), so the
// last action and its outcome stay as they were.
SettingPlan OffsetLockCore::plan() const {
    const CoreCall call;
    return planSetting(record_,
                       {index_, setting_.mode, setting_.freq, setting_.endFreq, setting_.scanTime});
}
