// `orvendelctl laser-file`: a laser file shown, or made from its JSON form,
// the form a lab keeps under version control.
#include "app/core/journal.h"
#include "app/core/laser_file_forms.h"
#include "app/core/laser_json.h"
#include "app/core/laser_messages.h"
#include "app/core/laser_text.h"
#include "app/core/message_text.h"
#include "app/core/stored_file.h"
#include "tools/orvendelctl/bounded_input.h"
#include "tools/orvendelctl/exit_codes.h"
#include "tools/orvendelctl/load_request.h"
#include "tools/orvendelctl/messages.h"
#include "tools/orvendelctl/verbs.h"

namespace {

// A refused field makes the input file unusable: nothing is written.
constexpr int EXIT_UNUSABLE = EXIT_USAGE;

const std::string kJson = "json";
const std::string kFrom = "from";
const std::string kOut = "out";
constexpr char kStdin[] = "-"; // --from - reads standard input

// One line a fault, each "orvendelctl laser-file VERB: PATH: WHY".
int refuseFile(const std::string &verb, const std::string &path,
               const std::vector<std::string> &problems) {
    // With an empty `problems` nothing is printed, yet the status is still that of an unusable
    // file.
    for (const std::string &why : problems)
        writeErr(msg::ctl::unusableLaserFile(verb, path, why));
    return EXIT_UNUSABLE;
}

int usage(const std::string &verb, const std::string &why) {
    return usageError(verb, why, msg::ctl::kLaserFileUsage);
}

// args[0] is the word "show" itself, which is why parsing starts one word later.
int show(const Args &args) {
    const std::string verb = "laser-file show";
    ParsedOptions parsed;
    std::string why;
    if (auto bad = parseOptions(std::span(args).subspan(1), std::vector{switchOption(kJson)},
                                AfterPositional::MoreOptions, parsed))
        return usage(verb, *bad);
    if (parsed.positional.empty())
        return usage(verb, msg::ctl::kMissingFile);
    if (parsed.positional.size() > 1)
        return usage(verb, msg::ctl::unexpectedArgument(parsed.positional[1]));
    const std::string &path = parsed.positional.front();
    LaserProperty table[LASER_COUNT] = {};
    std::vector<std::string> problems;
    if (loadLaserFileAnyForm(path, table, problems) != LaserLoad::Loaded)
        return refuseFile(verb, path, problems);
    // Reached only with a table that loaded, so standard output stays empty after a refusal.
    writeOut(parsed.isSet(kJson) ? laserTableToJson(table) : laserTableText(table));
    return EXIT_DONE;
}

// The JSON text at --from, read no further than a JSON laser file may reach;
// otherwise why it cannot be used.
bool readJsonSource(const std::string &from, std::string &text, std::vector<std::string> &why) {
    // Only the exact word "-" means standard input; a file of that name needs a path such as
    // "./-".
    if (from == kStdin) {
        // An overlong input is tested for first, so it is reported as too large and not as
        // unreadable.
        const BoundedInput in = readBounded(stdin, JSON_LASER_FILE_LIMIT);
        if (in.tooLong)
            why = {msg::laser::jsonTooLarge(JSON_LASER_FILE_LIMIT)};
        else if (!in.ok)
            why = {msg::ctl::kCannotReadStandardInput};
        text = in.bytes;
        return in.ok;
    }
    // One byte beyond the limit is asked for, so the size test below can tell a file of exactly
    // the limit, which is accepted, from a longer one.
    StoredFileRead file = readStoredFile(from, JSON_LASER_FILE_LIMIT + 1);
    if (file.status != StoredFileStatus::Read) {
        why = {file.why};
        return false;
    }
    if (file.bytes.size() > JSON_LASER_FILE_LIMIT) {
        why = {msg::laser::jsonTooLarge(JSON_LASER_FILE_LIMIT)};
        return false;
    }
    text = std::move(file.bytes);
    return true;
}

// The run as --json gives it: the fields a journal line of the file has.
void printMade(const std::string &out, JournalOutcome outcome,
               const std::vector<std::string> &messages) {
    // The journal entry serves here only to carry the fields to standard output. Its file is the
    // --out path even when the fault lies in the --from input.
    JournalEntry entry;
    entry.action = JournalAction::LaserFile;
    entry.file = out;
    entry.outcome = outcome;
    entry.messages = messageTexts(messages);
    writeOut(journalFieldsJson(entry) + "\n");
}

// Works in the order options, source, table, save, so the output file is not touched until the
// whole input has been accepted.
int make(const Args &args) {
    const std::string verb = "laser-file make";
    ParsedOptions parsed;
    std::string why;
    // The || chain stops at the first fault, so `why` holds one reason: with both options absent,
    // only --from is named.
    if (!parseWords(args, {valueOption(kFrom), valueOption(kOut), switchOption(kJson)}, parsed,
                    why) ||
        !requireSet(parsed, kFrom, why) || !requireSet(parsed, kOut, why))
        return usage(verb, why);
    // at() relies on the two requireSet calls above.
    const std::string &from = parsed.values.at(kFrom);
    const std::string &out = parsed.values.at(kOut);
    const bool json = parsed.isSet(kJson);
    // Tested before the source is read, so this refusal consumes nothing from standard input.
    if (isJsonLaserPath(out))
        return usage(verb, msg::ctl::kOutIsJson);
    std::string text;
    std::vector<std::string> problems;
    LaserProperty table[LASER_COUNT] = {};
    // The table is parsed only if the source could be read; either step leaves its reasons in
    // `problems`.
    if (!readJsonSource(from, text, problems) || !laserTableFromJson(text, table, problems)) {
        // Scripts get the object on standard output and people get the lines on standard error;
        // the status is the same with or without --json.
        if (json)
            printMade(out, JournalOutcome::Refused, problems);
        return refuseFile(verb, from, problems);
    }
    const FileSave saved = saveLaserFile(out, table);
    // A failed save is told apart from refused input: outcome Failed and status 4, against Refused
    // and 2.
    if (!saved.saved) {
        writeErr(msg::ctl::notWritten(out, saved.why));
        if (json)
            printMade(out, JournalOutcome::Failed, {saved.why});
        return EXIT_NOT_WRITTEN;
    }
    if (json)
        printMade(out, JournalOutcome::Written, {});
    return EXIT_DONE;
}

} // namespace

// Needs at least one word, since args.front() is the verb.
int runLaserFile(const Args &args) {
    const std::string &name = args.front();
    // Must come before the subverb is looked at, or "laser-file --help" would be refused as
    // unknown '--help'.
    if (asksForHelp(args)) {
        writeOut("Usage: " + std::string(msg::ctl::kLaserFileUsage) + "\n\n" +
                 msg::ctl::kLaserFileHelp);
        return EXIT_DONE;
    }
    if (args.size() < 2)
        return usage(name, msg::ctl::kMissingSubverb);
    // Drops the verb so that show and make find their own name at index 0, the word they skip.
    const Args rest(args.begin() + 1, args.end());
    if (rest.front() == "show")
        return show(rest);
    if (rest.front() == "make")
        return make(rest);
    return usage(name, msg::ctl::unknownSubverb(rest.front()));
}
