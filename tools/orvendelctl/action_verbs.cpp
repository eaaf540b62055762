// The controller-action verbs: load (the RAM load), reset, flash-run and
// flash-save. They share the panel's build and conversation code, so a script
// sends exactly what the panel would, and each run leaves its journal line.
#include "app/core/controller_actions.h"
#include "app/core/event_list.h"
#include "app/core/hex_text.h"
#include "app/core/sequence_messages.h"
#include "app/panel.h"
#include "app/tables.h"
#include "devicelib/liberrors.h"
#include "platform/posix/stdio_window.h"
#include "tools/orvendelctl/action_journal.h"
#include "tools/orvendelctl/laser_choice.h"
#include "tools/orvendelctl/load_request.h"
#include "tools/orvendelctl/messages.h"
#include "tools/orvendelctl/numbers.h"
#include "tools/orvendelctl/verbs.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Exit statuses of the action verbs.
constexpr int EXIT_DONE = 0;      // sent (or built, for a dry run)
constexpr int EXIT_REFUSED = 1;   // the sequence was refused; nothing sent
constexpr int EXIT_USAGE = 2;     // bad usage or unusable laser file; nothing sent
constexpr int EXIT_TRANSPORT = 3; // connection, write or close failed

const std::string kSlot = "slot";

void writeHelp(const char *usage, const std::string &body) {
    writeOut("Usage: " + std::string(usage) + "\n\n" + body);
}

// ---- load ----

// One line per command, upper-case hex pairs, in the order they are written.
std::string listText(const CommandList &list) {
    std::string text;
    for (int i = 1; i < list.count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        text += hexBytes(list.buffers[at].get(), list.lengths[at]) + '\n';
    }
    return text;
}

std::vector<std::string> recordedMessages() {
    std::vector<std::string> out;
    for (int i = 0; i < LibErrors.count; ++i)
        out.push_back(journalMessage(LibErrors.messages[i]));
    return out;
}

// The panel's review, for a terminal: the head line, then every message in
// the order recorded, each on its own line.
std::string reviewText() {
    std::string text = std::string(msg::sequence::kReviewHead) + '\n';
    for (const std::string &message : recordedMessages())
        text += message + '\n';
    return text;
}

JournalMode journalMode(int mode) {
    return mode == MODE_DDS_SCAN   ? JournalMode::DdsScan
           : mode == MODE_DAC_SCAN ? JournalMode::DacScan
                                   : JournalMode::Const;
}

JournalEntry ramLoadEntry(const LoadRequest &request, int laser) {
    JournalEntry entry;
    entry.action = JournalAction::RamLoad;
    setJournalLaser(entry, laser, LaserProperties[laser]);
    entry.mode = journalMode(request.mode);
    entry.freqMHz = request.freq;
    entry.endFreqMHz = request.endFreq;
    entry.scanTimeMs = request.scanTime;
    return entry;
}

// Says the refusal, and journals it unless this was a dry run.
int refuse(const LoadRequest &request, JournalEntry &entry, const std::string &text,
           std::vector<std::string> messages) {
    writeErr(text);
    entry.outcome = JournalOutcome::Refused;
    entry.messages = std::move(messages);
    writeJournal(request.journal && !request.dryRun, entry);
    return EXIT_REFUSED;
}

// ---- reset, flash-run, flash-save ----

struct OneCommandVerb {
    const char *usage;
    const char *help;
    bool takesSlot;
    JournalAction action;
    CmdBuffer (*encode)(int slot, int *length);
    const char *failure; // the action's own line after the link's
};

std::string oneCommandHelp(const OneCommandVerb &verb) {
    return std::string(verb.help) + msg::ctl::kOneCommandOptionsHead +
           (verb.takesSlot ? msg::ctl::kSlotOptionHelp : "") + msg::ctl::kOneCommandHelpTail;
}

// The command goes alone in a one-command list, as the panel sends it; the
// journal gets the bytes that were handed to the link.
int sendAndJournal(const OneCommandVerb &verb, int laser, std::optional<int> slot, bool journal) {
    int length = 0;
    CmdBuffer buffer = verb.encode(slot.value_or(0), &length);
    JournalEntry entry;
    entry.action = verb.action;
    setJournalLaser(entry, laser, LaserProperties[laser]);
    entry.slot = slot;
    entry.hex = hexPairs(buffer.get(), static_cast<std::size_t>(length));
    int sum = 0;
    {
        const LinkLines link;
        sum = sendOneCommand(laser, std::move(buffer), length);
        if (sum != 0)
            StdioPrintf("%s", verb.failure);
        entry.messages = link.lines();
    }
    entry.outcome = sum == 0 ? JournalOutcome::Sent : JournalOutcome::Failed;
    writeJournal(journal, entry);
    return sum == 0 ? EXIT_DONE : EXIT_TRANSPORT;
}

int runOneCommand(const Args &args, const OneCommandVerb &verb) {
    const std::string &name = args.front();
    if (asksForHelp(args)) {
        writeHelp(verb.usage, oneCommandHelp(verb));
        return EXIT_DONE;
    }
    std::vector<KnownOption> known = {valueOption(kOptLaserFile), valueOption(kOptLaser),
                                      switchOption(kOptNoJournal)};
    if (verb.takesSlot)
        known.push_back(valueOption(kSlot));
    ParsedOptions parsed;
    std::string why;
    int slot = 0;
    if (!parseWords(args, known, parsed, why) || !requireSet(parsed, kOptLaserFile, why) ||
        !requireSet(parsed, kOptLaser, why) ||
        (verb.takesSlot && !readIndex(parsed, kSlot, SLOT_COUNT, slot, why)))
        return usageError(name, why, verb.usage);
    const std::optional<int> laser = loadAndChooseLaser(name, parsed.values.at(kOptLaserFile),
                                                        parsed.values.at(kOptLaser), verb.usage);
    if (!laser)
        return EXIT_USAGE;
    return sendAndJournal(verb, *laser, verb.takesSlot ? std::optional(slot) : std::nullopt,
                          !parsed.isSet(kOptNoJournal));
}

} // namespace

int runLoad(const Args &args) {
    const std::string &name = args.front();
    if (asksForHelp(args)) {
        writeHelp(msg::ctl::kLoadUsage, msg::ctl::kLoadHelp);
        return EXIT_DONE;
    }
    ParsedOptions parsed;
    LoadRequest request;
    std::string why;
    if (!parseWords(args, loadOptions(), parsed, why) || !readLoadRequest(parsed, request, why))
        return usageError(name, why, msg::ctl::kLoadUsage);
    const std::optional<int> laser =
        loadAndChooseLaser(name, request.laserFile, request.laser, msg::ctl::kLoadUsage);
    if (!laser)
        return EXIT_USAGE;

    const EventListBuild build = buildEventList(LaserProperties[*laser], request.mode, request.freq,
                                                request.endFreq, request.scanTime);
    JournalEntry entry = ramLoadEntry(request, *laser);
    if (build.dacScanRequested)
        return refuse(request, entry, std::string(msg::sequence::kDacScanText) + '\n',
                      {msg::sequence::kDacScanText});
    if (LibErrors.count > 0)
        return refuse(request, entry, reviewText(), recordedMessages());
    if (request.dryRun || request.verbose)
        writeOut(listText(build.list));
    if (request.dryRun)
        return EXIT_DONE;
    entry.hex = commandListHex(build.list);
    int sum = 0;
    {
        const LinkLines link;
        sum = deliverCommandList(*laser, build.list);
        entry.messages = link.lines();
    }
    entry.outcome = sum == 0 ? JournalOutcome::Sent : JournalOutcome::Failed;
    writeJournal(request.journal, entry);
    return sum == 0 ? EXIT_DONE : EXIT_TRANSPORT;
}

int runReset(const Args &args) {
    return runOneCommand(
        args, {msg::ctl::kResetUsage, msg::ctl::kResetHelp, false, JournalAction::Reset,
               [](int, int *length) { return cmd_ddsReset(length); }, msg::sequence::kResetFailed});
}

int runFlashRun(const Args &args) {
    return runOneCommand(
        args, {msg::ctl::kFlashRunUsage, msg::ctl::kFlashRunHelp, true, JournalAction::FlashRun,
               [](int slot, int *length) { return cmd_exctAutoConfig(slot, length); },
               msg::sequence::kFlashRunFailed});
}

int runFlashSave(const Args &args) {
    return runOneCommand(
        args, {msg::ctl::kFlashSaveUsage, msg::ctl::kFlashSaveHelp, true, JournalAction::FlashSave,
               [](int slot, int *length) { return cmd_setAutoConfig(slot, length); },
               msg::sequence::kFlashSaveFailed});
}
