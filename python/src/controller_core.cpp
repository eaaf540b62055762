#include "python/src/controller_core.h"

#include "app/core/controller_actions.h"
#include "app/core/hex_text.h"
#include "app/panel.h"
#include "devicelib/liberrors.h"

#include <utility>

namespace {

// The program name every journal line of this module carries.
constexpr char kProgram[] = "python";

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
    out.errorSum = sum;
    if (sum != 0) {
        out.kind = ActionOutcome::Kind::Failed;
        out.lines = session.printedLines();
    }
}

// Texts as every program's journal lines keep them: without their final
// line breaks.
std::vector<std::string> journalTexts(const std::vector<std::string> &texts) {
    std::vector<std::string> out;
    for (std::string text : texts) {
        while (text.ends_with('\n'))
            text.pop_back();
        out.push_back(std::move(text));
    }
    return out;
}

void fillJournalOutcome(JournalEntry &entry, const ActionOutcome &out) {
    entry.outcome = journalOutcome(out.kind);
    if (out.kind == ActionOutcome::Kind::Refused) {
        entry.messages = journalTexts(out.refusal.messages);
        return;
    }
    entry.messages = journalTexts(out.lines);
    entry.hex = out.hex;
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

std::optional<std::string> ControllerCore::journalAppend(const JournalEntry &entry) {
    return journal_.append(entry);
}

ActionOutcome ControllerCore::ramLoad(const PlanSetting &setting) {
    const std::lock_guard<std::mutex> oneAtATime(actionMutex_);
    ActionOutcome out;
    {
        CoreSession session;
        CheckedBuild built = buildRamLoad(session, record_, setting);
        if (built.refusal) {
            out.kind = ActionOutcome::Kind::Refused;
            out.refusal = std::move(*built.refusal);
        } else {
            out.written = listBytes(built.build.list);
            out.hex = commandListHex(built.build.list);
            settleDelivery(out, deliverCommandList(record_, built.build.list), session);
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
        int (*send)(const LaserProperty &laser, int slot);
    };
    static const Action kActions[] = {
        {JournalAction::Reset, "ddsReset",
         [](const LaserProperty &laser, int) { return resetDDS(laser, nullptr); }},
        {JournalAction::FlashSave, "setAutoConfig",
         [](const LaserProperty &laser, int slot) {
             return saveConfigToFlash(laser, slot, nullptr);
         }},
        {JournalAction::FlashRun, "exctAutoConfig",
         [](const LaserProperty &laser, int slot) { return runFlashConfig(laser, slot, nullptr); }},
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
        Encoded encoded =
            encodeCommand(session, *encoders::find(action.encoder), args, record_.ddsClock);
        if (!encoded.messages.empty()) {
            out.kind = ActionOutcome::Kind::Refused;
            out.refusal.messages = std::move(encoded.messages);
        } else {
            out.hex = hexPairs(encoded.bytes.data(), encoded.bytes.size());
            out.written.push_back(std::move(encoded.bytes));
            settleDelivery(out, action.send(record_, slot), session);
        }
    }
    JournalEntry entry = entryFor(action.journal);
    if (which != OneCommand::Reset)
        entry.slot = slot;
    fillJournalOutcome(entry, out);
    out.journalWhy = journalAppend(entry);
    return out;
}
