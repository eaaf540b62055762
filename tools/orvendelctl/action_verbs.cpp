// The controller-action verbs: load (the RAM load), reset, flash-run and
// flash-save. They share the panel's build and conversation code, so a script
// sends exactly what the panel would, and each run leaves its journal line.
#include "app/core/controller_actions.h"
#include "app/core/event_list.h"
#include "app/core/hex_text.h"
#include "app/core/message_text.h"
#include "app/core/sequence_messages.h"
#include "app/panel.h"
#include "app/tables.h"
#include "devicelib/liberrors.h"
#include "platform/posix/stdio_window.h"
#include "tools/orvendelctl/action_journal.h"
#include "tools/orvendelctl/exit_codes.h"
#include "tools/orvendelctl/laser_choice.h"
#include "tools/orvendelctl/load_request.h"
#include "tools/orvendelctl/messages.h"
#include "tools/orvendelctl/numbers.h"
#include "tools/orvendelctl/verbs.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string kSlot = "slot";
const std::string kJson = "json";

// Help that was asked for goes to standard output, while a usage error goes to standard error
// through usageError().
void writeHelp(const char *usage, const std::string &body) {
    writeOut("Usage: " + std::string(usage) + "\n\n" + body);
}

// ---- load ----

// One line per command, upper-case hex pairs, in the order they are written.
std::string listText(const CommandList &list) {
    std::string text;
    // Entry 0 is skipped: a list with count 3 gives the lines of entries 1 and 2, and one with
    // count 0 or 1 gives an empty string.
    for (int i = 1; i < list.count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        text += hexBytes(list.buffers[at].get(), list.lengths[at]) + '\n';
    }
    return text;
}

// Copies the library's global error list into strings of its own, in recorded order, so the result
// survives the next reset of LibErrors.count.
std::vector<std::string> recordedMessages() {
    std::vector<std::string> out;
    for (int i = 0; i < LibErrors.count; ++i)
        out.push_back(messageText(LibErrors.messages[i]));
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

// Whatever is not one of the two scans is journaled as Const, so a further mode would need its own
// branch here.
JournalMode journalMode(int mode) {
    return mode == MODE_DDS_SCAN   ? JournalMode::DdsScan
           : mode == MODE_DAC_SCAN ? JournalMode::DacScan
                                   : JournalMode::Const;
}

// Records only what was asked for; the outcome is filled in later by refuse(), the dry-run branch
// of runLoad() or settleDelivery(). It reads LaserProperties[laser], so it must run after
// loadAndChooseLaser().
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
int refuse(const LoadRequest &request, bool json, JournalEntry &entry, const std::string &text,
           std::vector<std::string> messages) {
    writeErr(text);
    entry.outcome = JournalOutcome::Refused;
    entry.messages = std::move(messages);
    // The json flag is passed on for a dry run too, so a refused dry run still prints its object
    // with the messages in it.
    recordAction(entry, request.journal && !request.dryRun, json);
    return EXIT_REFUSED;
}

// Hands the list to the link; a failure is said, target and cause first.
int deliver(JournalEntry &entry, const std::function<int(DeliveryOutcome *)> &send, bool journal,
            bool json) {
    DeliveryOutcome delivery;
    std::string printed;
    {
        const HeldLinkLines held;
        send(&delivery);
        printed = held.text();
    }
    if (delivery.failed())
        reportFailure(delivery, printed);
    else
        writeErr(printed); // only what is not the link's: a fault of the controller settings
    if (!delivery.note.empty())
        writeErr(delivery.note + "\n");
    settleDelivery(entry, delivery);
    recordAction(entry, journal, json);
    return delivery.failed() ? EXIT_LINK : EXIT_DONE;
}

// ---- reset, flash-run, flash-save ----

struct OneCommandVerb {
    const char *usage;
    const char *help;
    // When false, --slot is not among the known options and the journal entry's slot stays empty.
    bool takesSlot;
    JournalAction action;
    // Called ahead of send only for the messages it may record in LibErrors; its buffer and length
    // are not used.
    CmdBuffer (*encode)(int slot, int *length);
    // The panel's action: sends the command, prints its own line on failure.
    int (*send)(int laser, int slot, DeliveryOutcome *outcome);
};

std::string oneCommandHelp(const OneCommandVerb &verb) {
    return std::string(verb.help) + msg::ctl::kOneCommandOptionsHead +
           (verb.takesSlot ? msg::ctl::kSlotOptionHelp : "") + msg::ctl::kOneCommandHelpTail;
}

// The command goes alone in a one-command list, as the panel sends it,
// through the panel's own action. A slot the command's encoder refuses is
// said with its message and sends nothing.
int sendAndJournal(const OneCommandVerb &verb, int laser, std::optional<int> slot, bool journal,
                   bool json) {
    JournalEntry entry;
    entry.action = verb.action;
    setJournalLaser(entry, laser, LaserProperties[laser]);
    entry.slot = slot;
    // The check after encode() looks only at the count, so messages left from earlier work would
    // be taken for a refusal of this command.
    LibErrors.count = 0;
    int length = 0;
    // A trial encoding, done before anything is sent. With `flash-run --slot 7`, readSlot() lets
    // the 7 through, and a message recorded by the encoder ends the run with EXIT_REFUSED. A verb
    // without a slot passes 0 here.
    verb.encode(slot.value_or(0), &length);
    if (LibErrors.count > 0) {
        for (const std::string &message : recordedMessages())
            writeErr(message + '\n');
        entry.outcome = JournalOutcome::Refused;
        entry.messages = recordedMessages();
        recordAction(entry, journal, json);
        return EXIT_REFUSED;
    }
    // The lambda refers to locals of this function, which works because deliver() calls it before
    // returning and does not keep it.
    return deliver(
        entry,
        [&](DeliveryOutcome *outcome) { return verb.send(laser, slot.value_or(0), outcome); },
        journal, json);
}

// A slot as a whole number; one outside 0..4 is left to the command's encoder.
bool readSlot(const ParsedOptions &parsed, int &slot, std::string &why) {
    if (!requireSet(parsed, kSlot, why))
        return false;
    const std::string &text = parsed.values.at(kSlot);
    // Parsed without the blanks around it, while the message gets the text as it was given.
    if (!parseIntArg(trimmed(text), &slot)) {
        why = msg::ctl::notAWholeNumber(kSlot, text);
        return false;
    }
    return true;
}

// The first word is the verb's name, so args must not be empty. Nothing is sent until the words,
// the required options, the slot and the laser have all been accepted.
int runOneCommand(const Args &args, const OneCommandVerb &verb) {
    const std::string &name = args.front();
    // Comes before parsing, so help is shown even when required options are missing.
    if (asksForHelp(args)) {
        writeHelp(verb.usage, oneCommandHelp(verb));
        return EXIT_DONE;
    }
    std::vector<KnownOption> known = {valueOption(kOptLaserFile), valueOption(kOptLaser),
                                      switchOption(kOptNoJournal), switchOption(kJson)};
    if (verb.takesSlot)
        known.push_back(valueOption(kSlot));
    ParsedOptions parsed;
    std::string why;
    int slot = 0;
    // The chain stops at the first check that fails, so why holds that check's reason. readSlot()
    // is reached only by verbs that take a slot.
    if (!parseWords(args, known, parsed, why) || !requireSet(parsed, kOptLaserFile, why) ||
        !requireSet(parsed, kOptLaser, why) || (verb.takesSlot && !readSlot(parsed, slot, why)))
        return usageError(name, why, verb.usage);
    const std::optional<int> laser = loadAndChooseLaser(name, parsed.values.at(kOptLaserFile),
                                                        parsed.values.at(kOptLaser), verb.usage);
    if (!laser)
        return EXIT_USAGE;
    // An empty optional keeps "no slot" apart from slot 0 in the journal, though both reach the
    // encoder and the send function as 0.
    return sendAndJournal(verb, *laser, verb.takesSlot ? std::optional(slot) : std::nullopt,
                          !parsed.isSet(kOptNoJournal), parsed.isSet(kJson));
}

} // namespace

int runLoad(const Args &args) {
    const std::string &name = args.front();
    if (asksForHelp(args)) {
        writeHelp(msg::ctl::kLoadUsage, msg::ctl::kLoadHelp);
        return EXIT_DONE;
    }
    std::vector<KnownOption> known = loadOptions();
    known.push_back(switchOption(kJson));
    ParsedOptions parsed;
    LoadRequest request;
    std::string why;
    if (!parseWords(args, known, parsed, why) || !readLoadRequest(parsed, request, why))
        return usageError(name, why, msg::ctl::kLoadUsage);
    const bool json = parsed.isSet(kJson);
    const std::optional<int> laser =
        loadAndChooseLaser(name, request.laserFile, request.laser, msg::ctl::kLoadUsage);
    if (!laser)
        return EXIT_USAGE;

    // Refusals come back in two places, build.dacScanRequested and the global LibErrors. Both are
    // checked before the list is printed or sent.
    const EventListBuild build = buildEventList(LaserProperties[*laser], request.mode, request.freq,
                                                request.endFreq, request.scanTime);
    JournalEntry entry = ramLoadEntry(request, *laser);
    if (build.dacScanRequested)
        return refuse(request, json, entry, std::string(msg::sequence::kDacScanText) + '\n',
                      {msg::sequence::kDacScanText});
    if (LibErrors.count > 0)
        return refuse(request, json, entry, reviewText(), recordedMessages());
    // With --json the object is all that standard output holds.
    if ((request.dryRun || request.verbose) && !json)
        writeOut(listText(build.list));
    // Leaves before deliver(), so a dry run never reaches the link; the hex comes from the built
    // list instead of from a delivery.
    if (request.dryRun) {
        entry.outcome = JournalOutcome::Built;
        entry.hex = commandListHex(build.list);
        // The false keeps a dry run out of the journal whatever request.journal says, so only the
        // JSON object can come of this call.
        recordAction(entry, false, json);
        return EXIT_DONE;
    }
    // build is a local that outlives this call, so the lambda can refer to its list without
    // copying the buffers.
    return deliver(
        entry,
        [&](DeliveryOutcome *outcome) { return deliverCommandList(*laser, build.list, outcome); },
        request.journal, json);
}

// Both lambdas ignore the slot, which sendAndJournal() passes as 0 for this verb.
int runReset(const Args &args) {
    return runOneCommand(
        args, {msg::ctl::kResetUsage, msg::ctl::kResetHelp, false, JournalAction::Reset,
               [](int, int *length) { return cmd_ddsReset(length); },
               [](int laser, int, DeliveryOutcome *outcome) { return resetDDS(laser, outcome); }});
}

// The first function only checks the slot and the second one sends, so both must stand for the
// same command; otherwise the check would cover something other than what is sent.
int runFlashRun(const Args &args) {
    return runOneCommand(
        args, {msg::ctl::kFlashRunUsage, msg::ctl::kFlashRunHelp, true, JournalAction::FlashRun,
               [](int slot, int *length) { return cmd_exctAutoConfig(slot, length); },
               [](int laser, int slot, DeliveryOutcome *outcome) {
                   return runFlashConfig(laser, slot, outcome);
               }});
}

// The encoder and the sending function are a matched pair here too, and the slot goes unchanged to
// both.
int runFlashSave(const Args &args) {
    return runOneCommand(
        args, {msg::ctl::kFlashSaveUsage, msg::ctl::kFlashSaveHelp, true, JournalAction::FlashSave,
               [](int slot, int *length) { return cmd_setAutoConfig(slot, length); },
               [](int laser, int slot, DeliveryOutcome *outcome) {
                   return saveConfigToFlash(laser, slot, outcome);
               }});
}
