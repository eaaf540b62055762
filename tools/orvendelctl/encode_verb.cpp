// `orvendelctl encode`: one command from the command line, or one per line
// from standard input. The verb reads its own words: a negative number such
// as "-1" is an argument, never an option.
#include "devicelib/encoder_table.h"
#include "tools/orvendelctl/exit_codes.h"
#include "tools/orvendelctl/line_reader.h"
#include "tools/orvendelctl/messages.h"
#include "tools/orvendelctl/numbers.h"
#include "tools/orvendelctl/verbs.h"

#include <cstdio>
#include <optional>

namespace {

using encoders::ArgKind;
using encoders::ArgValue;
using encoders::Entry;

constexpr std::string_view kClockOption = "--dds-clock";
constexpr std::size_t kMaxLineLength = 4096; // longer input lines are refused, not split
// The encoders that read the DDS clock: without one given they cannot make a
// meaningful command, and only the clock's own refusal would say so.
constexpr std::string_view kClockCommands[] = {"setFreq", "beginDDSRamp", "ScanDDS"};
constexpr std::size_t kMaxQuoted = 40; // longest piece of input echoed, in UTF-16 units

// Bytes of the first `units` UTF-16 units of UTF-8 text, never cutting a
// character: long words are cut to the length the operator has always seen.
std::size_t prefixOfUnits(std::string_view word, std::size_t units) {
    std::size_t at = 0;
    std::size_t counted = 0;
    while (at < word.size()) {
        const auto lead = static_cast<unsigned char>(word[at]);
        const std::size_t bytes = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const std::size_t weight = bytes == 4 ? 2 : 1; // outside the BMP: a surrogate pair
        if (counted + weight > units)
            break;
        counted += weight;
        at = std::min(word.size(), at + bytes);
    }
    return at;
}

// A word of the input as messages show it: quoted, and cut when long.
std::string quoted(std::string_view word) {
    const std::size_t cut = prefixOfUnits(word, kMaxQuoted);
    if (cut == word.size())
        return "'" + std::string(word) + "'";
    return "'" + std::string(word.substr(0, cut)) + "...'";
}

// The words of one command, options taken out.
struct CommandWords {
    Args positional;
    std::optional<std::string> clockText;
    bool help = false;
};

// A command ready to encode.
struct Request {
    const Entry *entry = nullptr;
    ArgValue values[encoders::kMaxArgs] = {};
    double clock = 0.0;
};

// Failure to understand a command: the reason, and the usage that fits it.
struct Malformed {
    std::string reason;
    std::string usage = msg::ctl::kEncodeUsage;
};

std::optional<Malformed> splitWords(std::span<const std::string> words, CommandWords *out) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (optionsEnded || !word.starts_with("--")) {
            if (!optionsEnded && word == "-h")
                out->help = true;
            else
                out->positional.push_back(word);
        } else if (word == "--") {
            optionsEnded = true;
        } else if (word == "--help") {
            out->help = true;
        } else if (word == kClockOption) {
            if (i + 1 >= words.size())
                return Malformed{msg::ctl::kClockNeedsValue};
            out->clockText = words[++i];
        } else if (word.starts_with(std::string(kClockOption) + "=")) {
            out->clockText = word.substr(kClockOption.size() + 1);
        } else {
            return Malformed{msg::ctl::unknownEncodeOption(quoted(word))};
        }
    }
    return std::nullopt;
}

// "PROFILE FREQUENCY": the entry's argument names for usage lines.
std::string argumentNames(const Entry &entry) {
    std::string names;
    for (int i = 0; i < entry.argCount; ++i)
        names += (i > 0 ? " " : "") + std::string(entry.args[i].name);
    return names;
}

std::string encoderUsage(const Entry &entry) {
    return msg::ctl::encoderUsage(entry.name, argumentNames(entry));
}

std::optional<Malformed> parseArguments(std::span<const std::string> texts, Request *out) {
    const Entry &entry = *out->entry;
    for (int i = 0; i < entry.argCount; ++i) {
        const encoders::ArgFormat &param = entry.args[i];
        const std::string &text = texts[static_cast<std::size_t>(i)];
        const bool integer = param.kind == ArgKind::Int;
        const bool ok = integer ? parseIntArg(text, &out->values[i].i)
                                : parseDoubleArg(text, &out->values[i].d);
        if (!ok)
            return Malformed{msg::ctl::badArgument(integer, quoted(text), param.name),
                             encoderUsage(entry)};
    }
    return std::nullopt;
}

std::optional<Malformed> parseClock(const std::optional<std::string> &text, double *clock) {
    if (text && !parseDoubleArg(*text, clock))
        return Malformed{msg::ctl::badClock(quoted(*text))};
    return std::nullopt;
}

bool readsClock(const Entry &entry) {
    for (std::string_view name : kClockCommands)
        if (name == entry.name)
            return true;
    return false;
}

// Positional words (NAME ARG...) and the clock into a request. The clock is
// the line's own --dds-clock, else `defaultClock`; a command that reads it
// needs one of them.
std::optional<Malformed> buildRequest(const CommandWords &words, std::optional<double> defaultClock,
                                      Request *out) {
    if (words.positional.empty())
        return Malformed{msg::ctl::kMissingCommandName};
    const std::string &name = words.positional.front();
    out->entry = encoders::find(name);
    if (out->entry == nullptr)
        return Malformed{msg::ctl::unknownCommand(quoted(name))};
    const auto texts = std::span(words.positional).subspan(1);
    if (texts.size() != static_cast<std::size_t>(out->entry->argCount)) {
        return Malformed{msg::ctl::argumentCount(out->entry->name, out->entry->argCount,
                                                 static_cast<int>(texts.size())),
                         encoderUsage(*out->entry)};
    }
    if (!words.clockText && !defaultClock && readsClock(*out->entry))
        return Malformed{msg::ctl::clockNeeded(out->entry->name), encoderUsage(*out->entry)};
    out->clock = defaultClock.value_or(0.0);
    if (auto bad = parseClock(words.clockText, &out->clock))
        return bad;
    return parseArguments(texts, out);
}

std::string helpText() {
    std::string text =
        "Usage: " + std::string(msg::ctl::kEncodeUsage) + "\n\n" + msg::ctl::kEncodeHelpBody;
    for (const Entry &entry : encoders::table())
        text += "  " + std::string(entry.name) + " " + argumentNames(entry) + "\n";
    return text;
}

// ---- Encoding ----

struct EncodeResult {
    bool accepted;
    std::string bytes;   // the command as hex when accepted (may be empty)
    std::string message; // the recorded message when rejected, final line break dropped
};

// Empties LibErrors, sets ddsClock, calls the encoder and collects the outcome.
EncodeResult runEncoder(const Request &request) {
    LibErrors.count = 0;
    ddsClock = request.clock;
    int length = 0;
    const CmdBuffer buffer = request.entry->call(request.values, &length);
    if (LibErrors.count > 0) {
        std::string message = LibErrors.messages[0];
        if (message.ends_with('\n'))
            message.pop_back();
        return {false, {}, message};
    }
    // Accepted; a command without bytes (StopDDSScan) has no buffer.
    return {true, length > 0 ? hexBytes(buffer.get(), length) : std::string(), {}};
}

// ---- Line-by-line form ----

struct LineOutcome {
    std::string text; // without the line break
    enum { Accepted, Rejected, Malformed } kind;
};

LineOutcome encodeLine(const Args &lineWords, std::optional<double> defaultClock) {
    CommandWords words;
    Request request;
    std::optional<Malformed> bad = splitWords(lineWords, &words);
    if (!bad && words.help)
        bad = Malformed{msg::ctl::kHelpIsNoCommand};
    if (!bad)
        bad = buildRequest(words, defaultClock, &request);
    if (bad)
        return {msg::ctl::kErrorPrefix + bad->reason, LineOutcome::Malformed};
    const EncodeResult result = runEncoder(request);
    if (!result.accepted)
        return {msg::ctl::kRejectedPrefix + result.message, LineOutcome::Rejected};
    return {result.bytes, LineOutcome::Accepted};
}

int encodeStream(std::optional<double> defaultClock) {
    LineReader in(stdin, kMaxLineLength);
    bool anyMalformed = false;
    bool anyRejected = false;
    std::string line;
    bool tooLong = false;
    while (in.next(&line, &tooLong)) {
        LineOutcome outcome{std::string(msg::ctl::kErrorPrefix) + msg::ctl::kLineTooLong,
                            LineOutcome::Malformed};
        if (!tooLong) {
            const Args words = splitOnBlanks(line);
            if (words.empty())
                continue;
            outcome = encodeLine(words, defaultClock);
        }
        anyMalformed = anyMalformed || outcome.kind == LineOutcome::Malformed;
        anyRejected = anyRejected || outcome.kind == LineOutcome::Rejected;
        writeOut(outcome.text + '\n');
    }
    if (in.failed()) {
        writeErr(msg::ctl::kCannotReadInput);
        return EXIT_USAGE;
    }
    return anyMalformed ? EXIT_USAGE : anyRejected ? EXIT_REFUSED : EXIT_DONE;
}

// ---- One-command form ----

int encodeOne(const CommandWords &words) {
    Request request;
    if (auto bad = buildRequest(words, std::nullopt, &request))
        return usageError("encode", bad->reason, bad->usage);
    const EncodeResult result = runEncoder(request);
    if (!result.accepted) {
        writeErr(result.message + '\n');
        return EXIT_REFUSED;
    }
    writeOut(result.bytes + '\n');
    return EXIT_DONE;
}

} // namespace

int runEncode(const Args &args) {
    CommandWords words;
    if (auto bad = splitWords(std::span(args).subspan(1), &words))
        return usageError("encode", bad->reason, bad->usage);
    if (words.help) {
        writeOut(helpText());
        return EXIT_DONE;
    }
    if (words.positional.empty() || words.positional.front() != "-")
        return encodeOne(words);
    if (words.positional.size() > 1)
        return usageError("encode", msg::ctl::kDashTakesNoArguments, msg::ctl::kEncodeUsage);
    std::optional<double> clock;
    if (words.clockText) {
        double given = 0.0;
        if (auto bad = parseClock(words.clockText, &given))
            return usageError("encode", bad->reason, msg::ctl::kEncodeUsage);
        clock = given;
    }
    return encodeStream(clock);
}
