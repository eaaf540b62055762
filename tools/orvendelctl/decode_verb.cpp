// `orvendelctl decode`: controller commands from their bytes, through the
// stream decoder the simulator listens with.
#include "app/core/decode/command_fields.h"
#include "app/core/decode/decoder.h"
#include "tools/orvendelctl/bounded_input.h"
#include "tools/orvendelctl/exit_codes.h"
#include "tools/orvendelctl/hex_words.h"
#include "tools/orvendelctl/line_reader.h"
#include "tools/orvendelctl/messages.h"
#include "tools/orvendelctl/numbers.h"
#include "tools/orvendelctl/options.h"
#include "tools/orvendelctl/verbs.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>

namespace {

// Exit statuses of decode.
// Every command decoded, every value one an encoder makes.
constexpr int EXIT_DECODED = EXIT_DONE;
// The stream broke, or holds a value no encoder makes.
constexpr int EXIT_FAULT = EXIT_REFUSED;

// Text of a RAM-load list is a few kilobytes; this stops a wrong file early.
constexpr std::size_t kInputLimit = 1 << 20;

const std::string kClock = "dds-clock";
const std::string kJson = "json";

struct DecodeOptions {
    // Stays empty without --dds-clock and is handed to splitStream() that way, so "not given" is
    // never confused with 0.
    std::optional<double> clock;
    bool json = false;
    std::vector<std::string> words; // hex, from the arguments
};

// Returns the reason when the words are not understood and nothing on success. Dropping the first
// word, the verb's name, needs args to be non-empty.
std::optional<std::string> readOptions(const Args &args, DecodeOptions &out) {
    static const KnownOption known[] = {{{kClock}, true}, {{kJson}, false}};
    ParsedOptions parsed;
    if (auto bad =
            parseOptions(std::span(args).subspan(1), known, AfterPositional::MoreOptions, parsed))
        return bad;
    if (parsed.values.contains(kClock)) {
        const std::string &text = parsed.values.at(kClock);
        double clock = 0.0;
        // Infinities and NaN are refused as a clock even if the parser takes them for numbers.
        if (!parseDoubleArg(trimmed(text), &clock) || !std::isfinite(clock))
            return msg::ctl::notANumber(kClock, text);
        out.clock = clock;
    }
    out.json = parsed.isSet(kJson);
    out.words = parsed.positional;
    return std::nullopt;
}

// Without a precision, to_chars gives the shortest text that reads back as the same double,
// whatever the locale: 93.75 becomes "93.75". That takes at most 24 characters, so the buffer has
// room to spare.
std::string numberText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Tries the alternatives in turn and takes what remains for a string. std::get throws on anything
// else, so a type added to FieldValue needs its own branch before the last line.
std::string valueText(const sim::FieldValue &value) {
    if (const bool *b = std::get_if<bool>(&value))
        return *b ? "true" : "false";
    if (const std::int64_t *i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    if (const double *d = std::get_if<double>(&value))
        return numberText(*d);
    return std::get<std::string>(value);
}

// Two problems "a" and "b" become "a; b"; an empty list gives an empty string.
std::string joinedProblems(const std::vector<std::string> &problems) {
    std::string text;
    for (const std::string &p : problems)
        text += (text.empty() ? "" : "; ") + p;
    return text;
}

// "@7 event setFreq profile=0 word=402653184 freqMHz=93.75 | C1 A5 00 00 00 00 18"
std::string humanLine(const sim::DecodedCommand &cmd) {
    std::string line =
        "@" + std::to_string(cmd.offset) + (cmd.event ? " event " : " ") + std::string(cmd.name);
    for (const sim::Field &f : sim::describeCommand(cmd))
        line += " " + f.key + "=" + valueText(f.value);
    if (!cmd.problems.empty())
        line += msg::ctl::kProblemMark + joinedProblems(cmd.problems);
    return line + " | " + sim::hexBytes(cmd.bytes) + "\n";
}

// The ordered object keeps insertion order, so a line starts with these five keys and the
// command's fields follow. A field's key has to differ from them, since assigning to an existing
// key replaces its value.
std::string jsonLine(const sim::DecodedCommand &cmd) {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["offset"] = cmd.offset;
    o["event"] = cmd.event;
    o["opcode"] = cmd.opcode;
    o["name"] = std::string(cmd.name);
    o["hex"] = sim::hexBytes(cmd.bytes);
    // Visiting keeps each value's own type, so numbers and booleans are not turned into JSON
    // strings as valueText() would do.
    for (const sim::Field &f : sim::describeCommand(cmd))
        std::visit([&](const auto &v) { o[f.key] = v; }, f.value);
    if (!cmd.problems.empty())
        o["problem"] = joinedProblems(cmd.problems);
    return o.dump() + "\n";
}

int decodeBytes(const std::vector<std::uint8_t> &bytes, const DecodeOptions &options) {
    const sim::SplitResult split = sim::splitStream(bytes, options.clock);
    bool anyProblem = false;
    for (const sim::DecodedCommand &cmd : split.commands) {
        writeOut(options.json ? jsonLine(cmd) : humanLine(cmd));
        // A problem is remembered but does not stop the loop, so the commands after it are still
        // printed.
        anyProblem = anyProblem || !cmd.problems.empty();
    }
    // The commands that were split off have been printed by now, so a broken stream still shows
    // what could be decoded.
    if (split.error)
        writeErr(msg::ctl::brokenStream(split.error->message));
    // One problem is enough: ten commands of which one has a problem print ten lines and return
    // EXIT_FAULT.
    return split.error || anyProblem ? EXIT_FAULT : EXIT_DECODED;
}

} // namespace

int runDecode(const Args &args) {
    const std::string name = args.front();
    if (asksForHelp(args)) {
        writeOut("Usage: " + std::string(msg::ctl::kDecodeUsage) + "\n\n" + msg::ctl::kDecodeHelp);
        return EXIT_DECODED;
    }
    DecodeOptions options;
    if (auto bad = readOptions(args, options))
        return usageError(name, *bad, msg::ctl::kDecodeUsage);
    std::vector<std::string> words = options.words;
    // Standard input is read only when the arguments hold no hex words; the two are never
    // combined.
    if (words.empty()) {
        const BoundedInput in = readBounded(stdin, kInputLimit);
        // Tested before ok, which is false in this case as well and would have the long input
        // reported as a read failure.
        if (in.tooLong)
            return usageError(name, msg::ctl::inputTooLong(kInputLimit), msg::ctl::kDecodeUsage);
        if (!in.ok) {
            writeErr(msg::ctl::cannotReadInput(name));
            return EXIT_USAGE;
        }
        // The whole input goes in as a single word, so appendHexWords() meets blanks and line
        // breaks inside a word here.
        words.push_back(in.bytes);
    }
    std::vector<std::uint8_t> bytes;
    if (auto bad = appendHexWords(words, bytes))
        return usageError(name, *bad, msg::ctl::kDecodeUsage);
    // Having nothing to decode counts as a usage error, not as a successful run without output.
    if (bytes.empty())
        return usageError(name, msg::ctl::kNoCommands, msg::ctl::kDecodeUsage);
    return decodeBytes(bytes, options);
}
