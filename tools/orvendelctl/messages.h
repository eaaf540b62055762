// Every text orvendelctl prints of its own: usage, help, and the reasons it
// refuses a command line. Scripts read these, so they stay as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace msg::ctl {

// ---- The tool ----

inline constexpr char kTopUsage[] =
    "orvendelctl VERB [ARG...]   (orvendelctl --help lists the verbs)";
// Stops right after the "Verbs:" heading, so the verb entries can follow directly, with
// kTopHelpTail after them. Each entry has to bring its own line break.
inline constexpr char kTopHelpHead[] =
    "Usage: orvendelctl VERB [ARG...]\n"
    "Encodes controller commands and runs controller actions.\n\n"
    "Verbs:\n";
// Opens with a line break, which leaves a blank line after the last verb entry as long as that
// entry ends its own line. The exit statuses 0 to 4 listed here are repeated in part by the help
// text of the single verbs, so a change of meaning has to be made in both places.
inline constexpr char kTopHelpTail[] =
    "\nOptions:\n"
    "  -h, --help    Show this help\n"
    "  --version     Show the version\n"
    "  --no-journal  Append no line to the operator journal (as the verb's own option)\n\n"
    "The operator journal: load, reset, flash-run and flash-save append one JSON line\n"
    "each to $XDG_DATA_HOME/orvendel/journal.jsonl (~/.local/share/orvendel/ when\n"
    "XDG_DATA_HOME is unset), the file the panel appends to as well. A journal that\n"
    "cannot be written is said once on standard error and changes no exit status.\n\n"
    "How each controller ends a conversation, which decides what counts as delivered,\n"
    "is read from $XDG_CONFIG_HOME/orvendel/controllers.json (~/.config/orvendel/\n"
    "when XDG_CONFIG_HOME is unset), keyed by host:port, as the panel reads it:\n"
    "  {\"10.0.0.7:5000\": {\"ending\": \"close\"}}   (acknowledged, close or reset)\n\n"
    "'orvendelctl VERB --help' shows the arguments of a verb.\n\n"
    "Exit status, of every verb:\n"
    "  0  done\n"
    "  1  a value was refused (nothing sent)\n"
    "  2  bad usage, or an input file that cannot be used\n"
    "  3  the connection, a write or the close failed\n"
    "  4  an output file could not be written\n\n"
    "A failed connection, write or close is said on standard error by one line\n"
    "naming the target and the cause, 'Cooler 780 127.0.0.1:50101: connection\n"
    "refused', then the link's own lines.\n";
// A finished line with its newline, unlike the reasons below. The view is turned into a
// std::string first because a literal and a string_view cannot be joined with +.
inline std::string versionLine(std::string_view version) {
    return "orvendelctl " + std::string(version) + "\n";
}
// A bare reason: lower case, no prefix and no newline, because usageError puts the tool's name
// before it and the line break after it.
inline constexpr char kMissingVerb[] = "missing verb";
// Adds the quotes itself, so the caller passes the plain word: lod gives "unknown verb 'lod'".
inline std::string unknownVerb(std::string_view verb) {
    return "unknown verb '" + std::string(verb) + "'";
}

// "orvendelctl: REASON" or "orvendelctl VERB: REASON", then the usage line.
inline std::string usageError(std::string_view verb, std::string_view reason,
                              std::string_view usage) {
    // An empty verb means that no verb was recognised, so the tool's name stands alone. With
    // "plan" the line starts "orvendelctl plan: ", with "" it starts "orvendelctl: ".
    const std::string who = verb.empty() ? "orvendelctl" : "orvendelctl " + std::string(verb);
    // "Usage: " is seven characters wide, and the second lines of kEncodeUsage and kLaserFileUsage
    // are indented by seven blanks to line up under it. Changing this label means changing their
    // indent too. The closing newline is added here, so neither the reason nor the usage should
    // end in one.
    return who + ": " + std::string(reason) + "\nUsage: " + std::string(usage) + "\n";
}

// ---- Options (the wording scripts have always seen) ----

inline std::string unknownOption(std::string_view name) {
    // The option messages of this group start with a capital and end with a full stop, unlike the
    // lower-case reasons elsewhere. Making them uniform would change what scripts match on.
    return "Unknown option '" + std::string(name) + "'.";
}
// `names` already joined with ", ".
inline std::string unknownOptions(std::string_view names) {
    return "Unknown options: " + std::string(names) + ".";
}
// parseOptions reports a wrong value ahead of unknown options, so a command line with both faults
// yields this text or unexpectedValue and leaves the unknown names unmentioned.
inline std::string missingValue(std::string_view word) {
    return "Missing value after '" + std::string(word) + "'.";
}
inline std::string unexpectedValue(std::string_view word) {
    return "Unexpected value after '" + std::string(word) + "'.";
}

// ---- encode ----

inline constexpr char kEncodeUsage[] = "orvendelctl encode NAME [ARG...] [--dds-clock MHZ]\n"
                                       "       orvendelctl encode - [--dds-clock MHZ] < LINES";
// Holds no usage line, and ends at the "Commands:" heading so that a list of encoders can be
// appended without a further separator.
inline constexpr char kEncodeHelpBody[] =
    "Encodes one controller command and prints its bytes as hex.\n"
    "NAME is the encoder's name (case does not matter); the arguments\n"
    "are its own, in its order. With '-', reads one command per line\n"
    "from standard input and prints one line per command.\n\n"
    "Options:\n"
    "  --dds-clock MHZ  DDS clock, needed by the frequency commands (setFreq,\n"
    "                   beginDDSRamp, ScanDDS)\n"
    "  -h, --help       Show this help\n\n"
    "Exit status: 0 accepted, 1 rejected, 2 bad usage (a frequency command\n"
    "without --dds-clock included).\n\n"
    "Commands:\n";
// Usage line of one encoder. `argumentNames` is already joined with blanks and may be empty.
inline std::string encoderUsage(std::string_view name, std::string_view argumentNames) {
    // The blank before the argument names belongs to the optional part. Without that, an encoder
    // that takes no arguments would show two blanks before [--dds-clock MHZ].
    return "orvendelctl encode " + std::string(name) +
           (argumentNames.empty() ? "" : " " + std::string(argumentNames)) + " [--dds-clock MHZ]";
}

inline constexpr char kMissingCommandName[] = "missing command name";
inline constexpr char kClockNeedsValue[] = "--dds-clock needs a value";
inline constexpr char kDashTakesNoArguments[] = "'-' takes no arguments";
inline constexpr char kHelpIsNoCommand[] = "--help is not a command";
inline constexpr char kLineTooLong[] = "line too long";
inline std::string clockNeeded(std::string_view name) {
    return std::string(name) + " needs the DDS clock: give --dds-clock MHZ";
}
// Already a complete line with prefix and newline. Passing it to usageError would repeat the
// prefix and leave an empty line before the usage.
inline constexpr char kCannotReadInput[] = "orvendelctl encode: cannot read standard input\n";
// `quoted` is the word as messages show it: quoted, and cut when long.
inline std::string unknownCommand(std::string_view quoted) {
    // No quotes are added here, unlike in unknownVerb: the word arrives with its own, and a second
    // pair would be printed around them.
    return "unknown command " + std::string(quoted);
}
// Not interchangeable with unknownOption: this one is lower case, has no full stop and expects a
// word that is already quoted.
inline std::string unknownEncodeOption(std::string_view quoted) {
    return "unknown option " + std::string(quoted);
}
// The "(s)" keeps the wording the same for every count, so a script can match one pattern: takes
// 1, got 3 gives "NAME takes 1 argument(s), got 3".
inline std::string argumentCount(std::string_view name, int takes, int got) {
    return std::string(name) + " takes " + std::to_string(takes) + " argument(s), got " +
           std::to_string(got);
}
inline std::string badArgument(bool integer, std::string_view quoted, std::string_view name) {
    // The first literal must be a std::string: both it and the chosen "integer " or "number " are
    // character arrays, and + does not join two of those.
    return std::string("bad ") + (integer ? "integer " : "number ") + std::string(quoted) +
           " for " + std::string(name);
}
// Gives the same text as badArgument(false, quoted, "--dds-clock"), so a change of wording in one
// belongs in the other as well.
inline std::string badClock(std::string_view quoted) {
    return "bad number " + std::string(quoted) + " for --dds-clock";
}
// Prefixes of the line-by-line form's answers.
inline constexpr char kRejectedPrefix[] = "rejected: ";
// Like kRejectedPrefix it ends in a blank, so the reason is appended directly.
inline constexpr char kErrorPrefix[] = "error: ";

// ---- Controller actions ----

inline constexpr char kLoadUsage[] =
    "orvendelctl load --laser-file FILE --laser N|NAME --mode const|dds-scan|dac-scan --freq MHZ "
    "[--end-freq MHZ] [--scan-time MS] [--dry-run] [--verbose] [--no-journal]";
inline constexpr char kResetUsage[] =
    "orvendelctl reset --laser-file FILE --laser N|NAME [--no-journal]";
inline constexpr char kFlashRunUsage[] =
    "orvendelctl flash-run --laser-file FILE --laser N|NAME --slot S [--no-journal]";
inline constexpr char kFlashSaveUsage[] =
    "orvendelctl flash-save --laser-file FILE --laser N|NAME --slot S [--no-journal]";

// The option descriptions start at column 21 here and in the pieces shared by the one-command
// verbs; a longer option name would need all of them shifted. The text carries no usage line of
// its own.
inline constexpr char kLoadHelp[] =
    "RAM load: builds the sequence of one laser exactly as the panel's RAM-load button\n"
    "does, checks it, and writes it to that laser's controller over one connection.\n"
    "\n"
    "  --laser-file FILE  laser file: the 352-byte form, or its JSON form (*.json)\n"
    "  --laser N|NAME     laser 0..3 of the file, or the laser's exact name\n"
    "  --mode MODE        const, dds-scan or dac-scan (dac-scan is not available yet)\n"
    "  --freq MHZ         lock frequency; the start of a scan; negative locks below\n"
    "  --end-freq MHZ     end frequency of a scan (default 0)\n"
    "  --scan-time MS     duration of a scan in milliseconds (default 0)\n"
    "  --dry-run          connect to nothing; print the commands that would be written\n"
    "  --verbose          print the commands written\n"
    "  --json             print one JSON object: the journal line's fields\n"
    "  --no-journal       append no line to the operator journal\n"
    "  -h, --help         show this help\n"
    "\n"
    "Numbers use the C locale ('.' as the decimal point); '--freq -3000' and\n"
    "'--freq=-3000' both work. Printed commands: one line each, upper-case hex pairs\n"
    "separated by single spaces, in the order written (standard output).\n"
    "\n"
    "Every load but a dry run appends one line to the operator journal (see\n"
    "'orvendelctl --help'), the refused ones and the failed ones too.\n"
    "\n"
    "With --json, standard output holds one object, for a run that is sent, refused\n"
    "or fails: action, laser, name, host, port, mode, freqMHz, endFreqMHz,\n"
    "scanTimeMs, outcome (sent, refused, failed; built for a dry run), messages,\n"
    "hex, and for a failure cause. Bad usage prints no object.\n"
    "\n"
    "Exit status: 0 written (or built, with --dry-run); 1 the sequence was refused\n"
    "(its messages on standard error) or dac-scan was asked for; 2 bad usage or an\n"
    "unusable laser file; 3 the connection, a write or the close failed.\n";

// Opens with a line break, so a description that ends its own line, such as kResetHelp, is
// followed by a blank line. The slot option is kept out of this piece because reset takes none.
inline constexpr char kOneCommandOptionsHead[] =
    "\n"
    "  --laser-file FILE  laser file: the 352-byte form, or its JSON form (*.json)\n"
    "  --laser N|NAME     laser 0..3 of the file, or the laser's exact name\n";
// The range is spelled out in the text, while indexOutOfRange gets its limit as a number. If the
// number of slots changes, this line has to be edited by hand.
inline constexpr char kSlotOptionHelp[] =
    "  --slot S           flash slot 0..4 (another whole number is refused)\n";
// Starts directly with an option line, so it can follow either kOneCommandOptionsHead or
// kSlotOptionHelp without a gap in the list.
inline constexpr char kOneCommandHelpTail[] =
    "  --json             print one JSON object: the journal line's fields\n"
    "  --no-journal       append no line to the operator journal\n"
    "  -h, --help         show this help\n"
    "\n"
    "Each run appends one line to the operator journal (see 'orvendelctl --help').\n"
    "With --json, standard output holds one object for a run that is sent, refused\n"
    "or fails: action, laser, name, host, port, slot, outcome, messages, hex, and\n"
    "for a failure cause. Bad usage prints no object.\n"
    "\n"
    "Exit status: 0 sent; 1 a slot the controller's command refuses; 2 bad usage or\n"
    "an unusable laser file; 3 the connection, the write or the close failed (the\n"
    "target and cause, then the reasons, on standard error).\n";

inline constexpr char kResetHelp[] = "Resets the DDS of one laser's controller. Takes no --slot.\n";
inline constexpr char kFlashRunHelp[] =
    "Makes one laser's controller run the configuration stored in a flash slot.\n";
// The command depends on an earlier load: what ends up in the slot is whatever the controller's
// RAM holds at that moment.
inline constexpr char kFlashSaveHelp[] =
    "Makes one laser's controller save the sequence held in its RAM (the last RAM\n"
    "load) into a flash slot. Only the command is sent: this tool keeps no slot table.\n";

inline std::string unexpectedArgument(std::string_view word) {
    return "unexpected argument '" + std::string(word) + "'";
}
// `name` comes without dashes, the form in which KnownOption stores its names; "laser" gives
// "missing --laser".
inline std::string missingOption(std::string_view name) {
    return "missing --" + std::string(name);
}
// For example "freq" and "12x" give "--freq: not a number: '12x'". parseDoubleArg turns that text
// down because reading stops at the x before the end. It does accept nan and inf.
inline std::string notANumber(std::string_view name, std::string_view text) {
    return "--" + std::string(name) + ": not a number: '" + std::string(text) + "'";
}
// Stricter than notANumber: parseIntArg takes digits after an optional sign, so "3.0" fails at the
// point even though its value is whole.
inline std::string notAWholeNumber(std::string_view name, std::string_view text) {
    return "--" + std::string(name) + ": not a whole number: '" + std::string(text) + "'";
}
// `last` is the highest index allowed, not the count. For four lasers pass 3: the text "4" then
// gives "--laser must be 0 to 3, not '4'".
inline std::string indexOutOfRange(std::string_view name, int last, std::string_view text) {
    return "--" + std::string(name) + " must be 0 to " + std::to_string(last) + ", not '" +
           std::string(text) + "'";
}
// The three modes are also written out in kLoadUsage, kPlanUsage and kLoadHelp; a new mode has to
// be added to each of them.
inline std::string badMode(std::string_view text) {
    return "--mode must be const, dds-scan or dac-scan, not '" + std::string(text) + "'";
}
// The laser file could not be used: "orvendelctl VERB: PATH: WHY".
inline std::string unusableLaserFile(std::string_view verb, std::string_view path,
                                     std::string_view why) {
    // A complete line without a usage text, since the command line itself was well formed and the
    // file is at fault. It therefore goes to standard error as it is, not through usageError.
    return "orvendelctl " + std::string(verb) + ": " + std::string(path) + ": " + std::string(why) +
           "\n";
}

// ---- The laser named by --laser ----

inline std::string noLaserNamed(std::string_view text, std::string_view file,
                                std::string_view names) {
    // `names` is put between the parentheses as given, so the caller joins it beforehand. There is
    // no newline, which lets the result serve as a reason for usageError.
    return "--laser '" + std::string(text) + "' is neither 0 to 3 nor the name of a laser of " +
           std::string(file) + " (" + std::string(names) + ")";
}
// `indices` already joined ("1 and 3").
inline std::string lasersShareName(std::string_view text, std::size_t count,
                                   std::string_view indices) {
    // The wording is plural, so `count` is expected to be 2 or more: "Cooler", 2 and "1 and 3"
    // give "--laser 'Cooler' names 2 lasers (1 and 3); give the index instead". An index picks
    // exactly one laser even when names repeat.
    return "--laser '" + std::string(text) + "' names " + std::to_string(count) + " lasers (" +
           std::string(indices) + "); give the index instead";
}

// ---- plan ----

inline constexpr char kPlanUsage[] =
    "orvendelctl plan --laser-file FILE --laser N|NAME --mode const|dds-scan|dac-scan --freq MHZ "
    "[--end-freq MHZ] [--scan-time MS] [--json]";
// runPlan prints "Usage: ", kPlanUsage and a blank line before this text, so it starts with the
// description. The load switches are accepted because runPlan begins with loadOptions() and adds
// --json. Statuses 0 and 1 follow plan.accepted.
inline constexpr char kPlanHelp[] =
    "Shows what the controller will really do with the list a RAM load would send:\n"
    "the divider, the DDS frequency and tuning word, the frequency it will lock to\n"
    "and its error, for a DDS scan the real span, end and rate, the warnings, and\n"
    "for each refused value its field and what would pass. Sends nothing and\n"
    "writes no journal line.\n"
    "\n"
    "Takes the options of 'orvendelctl load' (--dry-run, --verbose and --no-journal\n"
    "are accepted and change nothing), and:\n"
    "  --json             one JSON object instead of text\n"
    "  -h, --help         show this help\n"
    "\n"
    "Exit status: 0 the list would be sent; 1 it would be refused; 2 bad usage or\n"
    "an unusable laser file.\n";

// ---- decode ----

inline constexpr char kDecodeUsage[] =
    "orvendelctl decode [--dds-clock MHZ] [--json] [HEX...]   (no HEX: standard input)";
inline constexpr char kDecodeHelp[] =
    "Decodes a stream of controller commands, as 'load --dry-run' prints it: hex\n"
    "pairs in any case, in the arguments or on standard input, split anywhere by\n"
    "blanks or line breaks. Prints one line per command: its offset in the stream,\n"
    "'event' when it came behind the marker C1, its name, its fields and its bytes.\n"
    "\n"
    "  --dds-clock MHZ    DDS clock, to show frequencies, steps and rates\n"
    "  --json             one JSON object per command\n"
    "  -h, --help         show this help\n"
    "\n"
    "Exit status: 0 every command decoded with values an encoder makes; 1 the\n"
    "stream breaks (its reason on standard error) or holds such a value; 2 bad\n"
    "usage or input that is not hex.\n";
inline std::string notHex(std::string_view word) {
    return "not hex pairs: '" + std::string(word) + "'";
}
// The limit is passed in, so the message follows the cap that the reader really applies instead of
// repeating a number here.
inline std::string inputTooLong(std::size_t limit) {
    return "more than " + std::to_string(limit) + " bytes of input";
}
inline constexpr char kNoCommands[] = "no bytes to decode";
// The blanks at both ends let it be placed between a printed command and its explanation without
// further separators.
inline constexpr char kProblemMark[] = " PROBLEM: ";
// Adds prefix and newline but no usage line: the arguments were fine and it is the decoded data
// that breaks.
inline std::string brokenStream(std::string_view why) {
    return "orvendelctl decode: " + std::string(why) + "\n";
}

// ---- laser-file ----

inline constexpr char kLaserFileUsage[] =
    "orvendelctl laser-file show FILE [--json]\n"
    "       orvendelctl laser-file make --from FILE.json|- --out FILE.laser [--json]";
// A refused field ends with status 2 here, not with the 1 that load, reset and plan use for a
// refusal, because it counts as an input file that cannot be used. Since the JSON form keeps every
// byte, the output of show --json can be fed back to make.
inline constexpr char kLaserFileHelp[] =
    "Shows a laser file, or makes one from its JSON form.\n"
    "\n"
    "show FILE [--json]\n"
    "    The four lasers of FILE (the 352-byte form, or the JSON form when its name\n"
    "    ends in .json): human-readable, with each field a controller would refuse\n"
    "    flagged, or with --json as the JSON form, which keeps every byte of the\n"
    "    file (reserved bytes, bytes after a name's end, doubles that are not\n"
    "    numbers).\n"
    "make --from FILE.json|- --out FILE.laser\n"
    "    Writes the 352-byte file of a JSON form ('-': standard input). Every field\n"
    "    is checked first; a refused one is named with what it accepts and nothing\n"
    "    is written. A laser whose name, host, port and clock are all empty or 0 is\n"
    "    an unused one and is accepted as it is. The old file is replaced whole or\n"
    "    left as it was. With --json, standard output holds one object: action\n"
    "    (laser-file), file (the --out file), outcome (written, refused, failed)\n"
    "    and messages.\n"
    "\n"
    "To make the file of your own controllers:\n"
    "    orvendelctl laser-file show --json old.laser > lab.json   (or the demo's)\n"
    "    (edit lab.json)\n"
    "    orvendelctl laser-file make --from lab.json --out lab.laser\n"
    "\n"
    "Exit status: 0 shown or written; 2 bad usage, an unusable file or a refused\n"
    "field; 4 the file could not be written.\n";
inline constexpr char kMissingSubverb[] = "missing show or make";
// The accepted words are written out here and in kMissingSubverb, so a further sub-verb has to be
// named in both.
inline std::string unknownSubverb(std::string_view word) {
    return "unknown '" + std::string(word) + "': show or make";
}
inline constexpr char kMissingFile[] = "missing FILE";
inline constexpr char kOutIsJson[] =
    "--out names a JSON file; make writes the 352-byte form (name it *.laser)";
// With "encode" this yields exactly the text of kCannotReadInput; keep the two in step.
inline std::string cannotReadInput(std::string_view verb) {
    return "orvendelctl " + std::string(verb) + ": cannot read standard input\n";
}
// The same reason without prefix or newline, for places where another message supplies them.
inline constexpr char kCannotReadStandardInput[] = "cannot read standard input";
// "orvendelctl laser-file make: OUT: not written: WHY".
inline std::string notWritten(std::string_view path, std::string_view why) {
    // The verb and sub-verb are fixed in the text, so this fits the output file of make and
    // nothing else. It ends its own line.
    return "orvendelctl laser-file make: " + std::string(path) +
           ": not written: " + std::string(why) + "\n";
}

} // namespace msg::ctl
