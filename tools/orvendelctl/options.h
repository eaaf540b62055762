// Options of a command line, read the way orvendelctl has always read them:
// "--name value" or "--name=value" for an option with a value, "--name" for
// a switch, single-letter names also as "-n" (several may share one dash),
// and "--" ending the options. Every option name may be given either way.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

struct KnownOption {
    std::vector<std::string> names; // without dashes; the first is the key
    bool takesValue = false;
};

struct ParsedOptions {
    std::map<std::string, std::string> values; // by key; the last one given wins
    std::set<std::string> switches;            // keys of the switches given
    std::vector<std::string> positional;

    bool isSet(const std::string &key) const {
        return values.contains(key) || switches.contains(key);
    }
};

enum class AfterPositional {
    MoreOptions,   // options may follow positional words
    AllPositional, // the first positional word ends the options
};

// Reads `words` (no program or verb name). On a bad command line returns the
// reason: the last option given a wrong value (one missing or one too many),
// otherwise every unknown option named at once.
std::optional<std::string> parseOptions(std::span<const std::string> words,
                                        std::span<const KnownOption> known, AfterPositional mode,
                                        ParsedOptions &out);
