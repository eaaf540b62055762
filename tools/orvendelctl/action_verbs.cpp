// The controller-action verbs: load (the RAM load), reset, flash-run and
// flash-save. They share the panel's build and conversation code, so a script
// sends exactly what the panel would.
#include "app/core/controller_actions.h"
#include "app/core/event_list.h"
#include "app/core/laser_file_io.h"
#include "app/core/sequence_messages.h"
#include "app/panel.h"
#include "app/tables.h"
#include "devicelib/liberrors.h"
#include "tools/orvendelctl/messages.h"
#include "tools/orvendelctl/numbers.h"
#include "tools/orvendelctl/options.h"
#include "tools/orvendelctl/verbs.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Exit statuses of the action verbs.
constexpr int EXIT_DONE = 0;      // sent (or built, for a dry run)
constexpr int EXIT_REFUSED = 1;   // the sequence was refused; nothing sent
constexpr int EXIT_USAGE = 2;     // bad usage or unusable laser file; nothing sent
constexpr int EXIT_TRANSPORT = 3; // connection, write or close failed

const std::string kLaserFile = "laser-file";
const std::string kLaser = "laser";
const std::string kSlot = "slot";
const std::string kMode = "mode";
const std::string kFreq = "freq";
const std::string kEndFreq = "end-freq";
const std::string kScanTime = "scan-time";
const std::string kDryRun = "dry-run";
const std::string kVerbose = "verbose";

OptionSpec valueOption(const std::string &name) {
    return {{name}, true};
}

OptionSpec switchOption(const std::string &name) {
    return {{name}, false};
}

// Parses the verb's words (args[0] is the verb). Positional words are refused.
bool parseWords(const Args &args, const std::vector<OptionSpec> &specs, ParsedOptions &parsed,
                std::string &why) {
    if (auto bad =
            parseOptions(std::span(args).subspan(1), specs, AfterPositional::MoreOptions, parsed)) {
        why = *bad;
        return false;
    }
    if (!parsed.positional.empty()) {
        why = msg::ctl::unexpectedArgument(parsed.positional.front());
        return false;
    }
    return true;
}

bool requireSet(const ParsedOptions &parsed, const std::string &name, std::string &why) {
    if (parsed.isSet(name))
        return true;
    why = msg::ctl::missingOption(name);
    return false;
}

// A finite number in the C locale; an option that is not given keeps `out`.
bool readNumber(const ParsedOptions &parsed, const std::string &name, double &out,
                std::string &why) {
    if (!parsed.isSet(name))
        return true;
    const std::string &text = parsed.values.at(name);
    double value = 0.0;
    if (!parseDoubleArg(trimmed(text), &value) || !std::isfinite(value)) {
        why = msg::ctl::notANumber(name, text);
        return false;
    }
    out = value;
    return true;
}

// A required index 0 .. count-1.
bool readIndex(const ParsedOptions &parsed, const std::string &name, int count, int &out,
               std::string &why) {
    if (!requireSet(parsed, name, why))
        return false;
    const std::string &text = parsed.values.at(name);
    int value = 0;
    if (!parseIntArg(trimmed(text), &value) || value < 0 || value >= count) {
        why = msg::ctl::indexOutOfRange(name, count - 1, text);
        return false;
    }
    out = value;
    return true;
}

// Fills LaserProperties from the file, as the panel's menu does.
bool loadLaserTable(const std::string &verb, const std::string &path) {
    std::string why;
    if (readLaserFile(path, LaserProperties, why))
        return true;
    writeErr(msg::ctl::unusableLaserFile(verb, path, why));
    return false;
}

void writeHelp(const char *usage, const std::string &body) {
    writeOut("Usage: " + std::string(usage) + "\n\n" + body);
}

// ---- load ----

struct LoadRequest {
    std::string laserFile;
    int laser = 0;
    int mode = MODE_CONST_FREQ;
    double freq = 0.0;
    double endFreq = 0.0;
    double scanTime = 0.0;
    bool dryRun = false;
    bool verbose = false;
};

bool readMode(const ParsedOptions &parsed, int &mode, std::string &why) {
    if (!requireSet(parsed, kMode, why))
        return false;
    const std::string &text = parsed.values.at(kMode);
    if (text == "const")
        mode = MODE_CONST_FREQ;
    else if (text == "dds-scan")
        mode = MODE_DDS_SCAN;
    else if (text == "dac-scan")
        mode = MODE_DAC_SCAN;
    else {
        why = msg::ctl::badMode(text);
        return false;
    }
    return true;
}

bool parseLoad(const Args &args, LoadRequest &request, std::string &why) {
    const std::vector<OptionSpec> specs = {
        valueOption(kLaserFile), valueOption(kLaser),    valueOption(kMode),
        valueOption(kFreq),      valueOption(kEndFreq),  valueOption(kScanTime),
        switchOption(kDryRun),   switchOption(kVerbose),
    };
    ParsedOptions parsed;
    if (!parseWords(args, specs, parsed, why) || !requireSet(parsed, kLaserFile, why) ||
        !readIndex(parsed, kLaser, LASER_COUNT, request.laser, why) ||
        !readMode(parsed, request.mode, why) || !requireSet(parsed, kFreq, why) ||
        !readNumber(parsed, kFreq, request.freq, why) ||
        !readNumber(parsed, kEndFreq, request.endFreq, why) ||
        !readNumber(parsed, kScanTime, request.scanTime, why))
        return false;
    request.laserFile = parsed.values.at(kLaserFile);
    request.dryRun = parsed.isSet(kDryRun);
    request.verbose = parsed.isSet(kVerbose);
    return true;
}

// One line per command, upper-case hex pairs, in the order they are written.
std::string listText(const CommandList &list) {
    std::string text;
    for (int i = 1; i < list.count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        text += hexBytes(list.buffers[at].get(), list.lengths[at]) + '\n';
    }
    return text;
}

// The panel's review, for a terminal: the head line, then every message in
// the order recorded, each on its own line.
std::string reviewText() {
    std::string text = std::string(msg::sequence::kReviewHead) + '\n';
    for (int i = 0; i < LibErrors.count; ++i) {
        std::string message = LibErrors.messages[i];
        while (message.ends_with('\n'))
            message.pop_back();
        text += message + '\n';
    }
    return text;
}

// ---- reset, flash-run, flash-save ----

struct OneCommandVerb {
    const char *usage;
    const char *help;
    bool takesSlot;
    int (*send)(int laser, int slot); // error sum of the conversation
};

std::string oneCommandHelp(const OneCommandVerb &verb) {
    return std::string(verb.help) + msg::ctl::kOneCommandOptionsHead +
           (verb.takesSlot ? msg::ctl::kSlotOptionHelp : "") + msg::ctl::kOneCommandHelpTail;
}

int runOneCommand(const Args &args, const OneCommandVerb &verb) {
    const std::string &name = args.front();
    if (asksForHelp(args)) {
        writeHelp(verb.usage, oneCommandHelp(verb));
        return EXIT_DONE;
    }
    std::vector<OptionSpec> specs = {valueOption(kLaserFile), valueOption(kLaser)};
    if (verb.takesSlot)
        specs.push_back(valueOption(kSlot));
    ParsedOptions parsed;
    std::string why;
    int laser = 0;
    int slot = 0;
    if (!parseWords(args, specs, parsed, why) || !requireSet(parsed, kLaserFile, why) ||
        !readIndex(parsed, kLaser, LASER_COUNT, laser, why) ||
        (verb.takesSlot && !readIndex(parsed, kSlot, SLOT_COUNT, slot, why)))
        return usageError(name, why, verb.usage);
    if (!loadLaserTable(name, parsed.values.at(kLaserFile)))
        return EXIT_USAGE;
    return verb.send(laser, slot) == 0 ? EXIT_DONE : EXIT_TRANSPORT;
}

} // namespace

int runLoad(const Args &args) {
    const std::string &name = args.front();
    if (asksForHelp(args)) {
        writeHelp(msg::ctl::kLoadUsage, msg::ctl::kLoadHelp);
        return EXIT_DONE;
    }
    LoadRequest request;
    std::string why;
    if (!parseLoad(args, request, why))
        return usageError(name, why, msg::ctl::kLoadUsage);
    if (!loadLaserTable(name, request.laserFile))
        return EXIT_USAGE;

    const EventListBuild build = buildEventList(LaserProperties[request.laser], request.mode,
                                                request.freq, request.endFreq, request.scanTime);
    if (build.dacScanRequested) {
        writeErr(std::string(msg::sequence::kDacScanText) + '\n');
        return EXIT_REFUSED;
    }
    if (LibErrors.count > 0) {
        writeErr(reviewText());
        return EXIT_REFUSED;
    }
    if (request.dryRun || request.verbose)
        writeOut(listText(build.list));
    if (request.dryRun)
        return EXIT_DONE;
    return deliverCommandList(request.laser, build.list) == 0 ? EXIT_DONE : EXIT_TRANSPORT;
}

int runReset(const Args &args) {
    return runOneCommand(args, {msg::ctl::kResetUsage, msg::ctl::kResetHelp, false,
                                [](int laser, int) { return resetDDS(laser); }});
}

int runFlashRun(const Args &args) {
    return runOneCommand(args, {msg::ctl::kFlashRunUsage, msg::ctl::kFlashRunHelp, true,
                                [](int laser, int slot) { return runFlashConfig(laser, slot); }});
}

int runFlashSave(const Args &args) {
    return runOneCommand(args,
                         {msg::ctl::kFlashSaveUsage, msg::ctl::kFlashSaveHelp, true,
                          [](int laser, int slot) { return saveConfigToFlash(laser, slot); }});
}
