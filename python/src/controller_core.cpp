/*
 * Carries out the RAM load and the one-command actions, and turns each into an ActionOutcome and a
 * journal entry. Both take the same path: lock the controller, open a CoreSession, build or
 * encode, and hand the link only what was not refused; then end the session and journal the
 * result, refusals included. Refusals and link failures come back as values, so no Python object
 * is needed here.
 */
#include "python/src/controller_core.h"

#include "app/core/controller_actions.h"
#include "app/core/hex_text.h"
#include "app/core/message_text.h"
#include "app/panel.h"
#include "devicelib/liberrors.h"

#include <utility>

namespace {

// The program name every journal line of this module carries.
constexpr char kProgram[] = "python";

// Any value but the two scan modes is journalled as Const; refused settings pass through here as
// well.
JournalMode journalMode(int mode) {
    switch (mode) {
    case MODE_DDS_SCAN:
        return JournalMode::DdsScan;
    case MODE_DAC_SCAN:
        return JournalMode::DacScan;
    default:
        return JournalMode::Const;
    }
}

// Without a default label, a compiler that checks enum switches can point out a Kind added later;
// Sent leaves the switch for the return below.
JournalOutcome journalOutcome(ActionOutcome::Kind kind) {
    switch (kind) {
    case ActionOutcome::Kind::Refused:
        return JournalOutcome::Refused;
    case ActionOutcome::Kind::Failed:
        return JournalOutcome::Failed;
    case ActionOutcome::Kind::Sent:
        break;
    }
    return JournalOutcome::Sent;
}

// The outcome of a built list handed to the link.
void settleDelivery(ActionOutcome &out, int sum, const CoreSession &session) {
    // Needs the session still open, since a failure's lines are read from it. A sum of 0 leaves
    // kind at its initial value, Sent.
    out.errorSum = sum;
    if (sum != 0) {
        out.kind = ActionOutcome::Kind::Failed;
        out.lines = session.printedLines();
    } else {
        out.notes = out.delivery.lines; // printed all the same: a fault of the settings
    }
    // The delivery's note is kept for a failure too, so settle can warn of it before it raises.
    if (!out.delivery.note.empty())
        out.notes.push_back(out.delivery.note);
}

// A refused entry carries the refusal's texts and no hex, as nothing was sent; a sent or failed
// one carries the hex, and a failed one also the printed lines and the cause.
void fillJournalOutcome(JournalEntry &entry, const ActionOutcome &out) {
    entry.outcome = journalOutcome(out.kind);
    if (out.kind == ActionOutcome::Kind::Refused) {
        entry.messages = messageTexts(out.refusal.messages);
        return;
    }
    entry.hex = out.hex;
    // Every line printed for the failure, as every program journals it.
    if (out.kind == ActionOutcome::Kind::Failed) {
        entry.messages = out.delivery.lines;
        entry.cause = out.delivery.cause;
    }
}

} // namespace

ControllerCore::ControllerCore(const LaserProperty &record, int index, bool journalOn)
    : record_(record), index_(index), journal_(kProgram) {
    journal_.setEnabled(journalOn);
}

JournalEntry ControllerCore::entryFor(JournalAction action) const {
    JournalEntry entry;
    entry.action = action;
    setJournalLaser(entry, index_, record_);
    return entry;
}

// Called for every action, journalling on or off; the switch lies in the Journal itself.
std::optional<std::string> ControllerCore::journalAppend(const JournalEntry &entry) {
    return journal_.append(entry);
}

ActionOutcome ControllerCore::ramLoad(const PlanSetting &setting) {
    // Held until the return, so it covers the journal entry as well: entries of one controller are
    // appended in the order of its actions.
    const std::lock_guard<std::mutex> oneAtATime(actionMutex_);
    ActionOutcome out;
    {
        // The inner block ends the session before the journal is written; by then, whatever is
        // needed from it has been copied into out.
        CoreSession session;
        CheckedBuild built = buildRamLoad(session, record_, setting);
        if (built.refusal) {
            out.kind = ActionOutcome::Kind::Refused;
            out.refusal = std::move(*built.refusal);
        } else {
            // Taken before the delivery's result is known, so a failed action can still show and
            // journal what it tried to write.
            out.written = listBytes(built.build.list);
            out.hex = commandListHex(built.build.list);
            // The delivery runs as an argument, so out.delivery is filled and the printed lines
            // are collected before settleDelivery reads them.
            settleDelivery(out, deliverCommandList(record_, built.build.list, &out.delivery),
                           session);
        }
    }
    JournalEntry entry = entryFor(JournalAction::RamLoad);
    entry.mode = journalMode(setting.mode);
    entry.freqMHz = setting.freq;
    entry.endFreqMHz = setting.endFreq;
    entry.scanTimeMs = setting.scanTime;
    fillJournalOutcome(entry, out);
    out.journalWhy = journalAppend(entry);
    return out;
}

ActionOutcome ControllerCore::oneCommand(OneCommand which, int slot) {
    struct Action {
        JournalAction journal;
        const char *encoder; // its name in the encoder table
        int (*send)(const LaserProperty &laser, int slot, DeliveryOutcome *outcome);
    };
    // The rows must stay in the order of the OneCommand enumerators, whose value is the index:
    // FlashRun is 2 and picks the third row.
    static const Action kActions[] = {
        {JournalAction::Reset, "ddsReset",
         [](const LaserProperty &laser, int, DeliveryOutcome *outcome) {
             return resetDDS(laser, outcome);
         }},
        {JournalAction::FlashSave, "setAutoConfig",
         [](const LaserProperty &laser, int slot, DeliveryOutcome *outcome) {
             return saveConfigToFlash(laser, slot, outcome);
         }},
        {JournalAction::FlashRun, "exctAutoConfig",
         [](const LaserProperty &laser, int slot, DeliveryOutcome *outcome) {
             return runFlashConfig(laser, slot, outcome);
         }},
    };
    const Action &action = kActions[static_cast<int>(which)];
    const std::lock_guard<std::mutex> oneAtATime(actionMutex_);
    ActionOutcome out;
    {
        CoreSession session;
        // Encoded here too, for the journal's hex and to refuse a slot the
        // encoder refuses before any conversation is opened.
        encoders::ArgValue args[encoders::kMaxArgs] = {};
        args[0].i = slot;
        // The result of find is dereferenced at once, so each encoder name above must be an entry
        // of the encoder table.
        Encoded encoded =
            encodeCommand(session, *encoders::find(action.encoder), args, record_.ddsClock);
        if (!encoded.messages.empty()) {
            out.kind = ActionOutcome::Kind::Refused;
            out.refusal.messages = std::move(encoded.messages);
        } else {
            // The hex has to be made before the next line moves the bytes away.
            out.hex = hexPairs(encoded.bytes.data(), encoded.bytes.size());
            out.written.push_back(std::move(encoded.bytes));
            // The send function is given the slot, not the bytes encoded above, which serve the
            // outcome and the journal.
            settleDelivery(out, action.send(record_, slot, &out.delivery), session);
        }
    }
    JournalEntry entry = entryFor(action.journal);
    if (which != OneCommand::Reset)
        entry.slot = slot;
    fillJournalOutcome(entry, out);
    out.journalWhy = journalAppend(entry);
    return out;
}
