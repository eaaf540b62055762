/*
 * Reads a verb's words in two stages: parseWords sorts them into ParsedOptions, then
 * readLoadRequest or readIndex turns the option texts into checked values. The helpers share one
 * convention: false means that `why` holds a single reason, and the first fault ends the chain.
 */
#include "tools/orvendelctl/load_request.h"

#include "app/panel.h"
#include "tools/orvendelctl/messages.h"
#include "tools/orvendelctl/numbers.h"

#include <cmath>
#include <span>

namespace {

const std::string kMode = "mode";
const std::string kFreq = "freq";
const std::string kEndFreq = "end-freq";
const std::string kScanTime = "scan-time";
const std::string kDryRun = "dry-run";
const std::string kVerbose = "verbose";

// A finite number in the C locale; an option that is not given keeps `out`.
bool readNumber(const ParsedOptions &parsed, const std::string &name, double &out,
                std::string &why) {
    // An absent option counts as success, so a required number needs requireSet before this call.
    if (!parsed.isSet(name))
        return true;
    const std::string &text = parsed.values.at(name);
    double value = 0.0;
    // The text is trimmed for parsing, but the message quotes it as typed. isfinite keeps nan and
    // infinities out of the request.
    if (!parseDoubleArg(trimmed(text), &value) || !std::isfinite(value)) {
        why = msg::ctl::notANumber(name, text);
        return false;
    }
    out = value;
    return true;
}

bool readMode(const ParsedOptions &parsed, int &mode, std::string &why) {
    if (!requireSet(parsed, kMode, why))
        return false;
    const std::string &text = parsed.values.at(kMode);
    // The words are compared exactly, so "DDS-Scan" is refused.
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

} // namespace

std::vector<KnownOption> loadOptions() {
    return {
        valueOption(kOptLaserFile), valueOption(kOptLaser), valueOption(kMode),
        valueOption(kFreq),         valueOption(kEndFreq),  valueOption(kScanTime),
        switchOption(kDryRun),      switchOption(kVerbose), switchOption(kOptNoJournal),
    };
}

bool parseWords(const std::vector<std::string> &args, const std::vector<KnownOption> &known,
                ParsedOptions &parsed, std::string &why) {
    if (auto bad =
            parseOptions(std::span(args).subspan(1), known, AfterPositional::MoreOptions, parsed)) {
        why = *bad;
        return false;
    }
    // Only the first stray word is named.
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

bool readIndex(const ParsedOptions &parsed, const std::string &name, int count, int &out,
               std::string &why) {
    if (!requireSet(parsed, name, why))
        return false;
    const std::string &text = parsed.values.at(name);
    int value = 0;
    // With count 4 the values 0 to 3 pass, and a refusal prints count - 1, the last valid index.
    // `out` changes only on success.
    if (!parseIntArg(trimmed(text), &value) || value < 0 || value >= count) {
        why = msg::ctl::indexOutOfRange(name, count - 1, text);
        return false;
    }
    out = value;
    return true;
}

// Use `request` only when this returns true: a later fault leaves the mode or numbers read before
// it in place.
bool readLoadRequest(const ParsedOptions &parsed, LoadRequest &request, std::string &why) {
    // The order decides which missing option is reported first. --freq is required here, while
    // --end-freq and --scan-time keep the request's 0.0 when absent.
    if (!requireSet(parsed, kOptLaserFile, why) || !requireSet(parsed, kOptLaser, why) ||
        !readMode(parsed, request.mode, why) || !requireSet(parsed, kFreq, why) ||
        !readNumber(parsed, kFreq, request.freq, why) ||
        !readNumber(parsed, kEndFreq, request.endFreq, why) ||
        !readNumber(parsed, kScanTime, request.scanTime, why))
        return false;
    request.laserFile = parsed.values.at(kOptLaserFile);
    request.laser = parsed.values.at(kOptLaser);
    request.dryRun = parsed.isSet(kDryRun);
    request.verbose = parsed.isSet(kVerbose);
    // The switch turns the journal off, hence the negation.
    request.journal = !parsed.isSet(kOptNoJournal);
    return true;
}
