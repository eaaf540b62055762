// The command line of a RAM load, shared by `load` and `plan`: the laser file,
// the laser, the mode and the three values.
#pragma once

#include "tools/orvendelctl/options.h"

#include <string>
#include <vector>

struct LoadRequest {
    std::string laserFile;
    std::string laser; // --laser as given: an index or a name
    int mode = 0;
    double freq = 0.0;
    double endFreq = 0.0;
    double scanTime = 0.0;
    bool dryRun = false;
    bool verbose = false;
    bool journal = true;
};

// Option keys shared by the verbs.
inline const std::string kOptLaserFile = "laser-file";
inline const std::string kOptLaser = "laser";
inline const std::string kOptNoJournal = "no-journal";

inline KnownOption valueOption(const std::string &name) {
    return {{name}, true};
}
inline KnownOption switchOption(const std::string &name) {
    return {{name}, false};
}

// The options of `load`.
std::vector<KnownOption> loadOptions();

// Parses the verb's words (args[0] is the verb) against `known`; positional
// words are refused.
bool parseWords(const std::vector<std::string> &args, const std::vector<KnownOption> &known,
                ParsedOptions &parsed, std::string &why);

bool requireSet(const ParsedOptions &parsed, const std::string &name, std::string &why);

// A required index 0 .. count-1.
bool readIndex(const ParsedOptions &parsed, const std::string &name, int count, int &out,
               std::string &why);

// Reads the options of `load` out of words already parsed.
bool readLoadRequest(const ParsedOptions &parsed, LoadRequest &request, std::string &why);
