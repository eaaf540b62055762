// The verbs of orvendelctl. A verb is one entry of kVerbs: main() dispatches
// on its name and hands it the words of the command line from the verb on
// (args[0] is the verb itself). A verb returns the process exit status:
// 0 done, 1 refused or failed, 2 bad usage. Every verb answers `--help`
// itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

using Args = std::vector<std::string>;

// Encodes one command, or one per line from standard input (encode_verb.cpp).
int runEncode(const Args &args);

// ---- Controller actions: action_verbs.cpp ----
int runLoad(const Args &args);
int runReset(const Args &args);
int runFlashRun(const Args &args);
int runFlashSave(const Args &args);

// What a RAM load would really do, sending nothing (plan_verb.cpp).
int runPlan(const Args &args);
// Commands decoded from their bytes (decode_verb.cpp).
int runDecode(const Args &args);
// A laser file shown, or made from its JSON form (laser_file_verb.cpp).
int runLaserFile(const Args &args);

struct Verb {
    const char *name;     // the word on the command line
    const char *synopsis; // arguments shown after "orvendelctl NAME"
    const char *summary;  // one line for `orvendelctl --help`
    int (*run)(const Args &args);
    bool journals = false; // talks to a controller: takes --no-journal
};

// Add a verb here; main() needs no other change.
inline constexpr Verb kVerbs[] = {
    {"encode", "NAME [ARG...] [--dds-clock MHZ] | -",
     "Encode controller commands, print their bytes", runEncode},
    {"load", "[OPTION...]", "RAM load: build a laser's sequence and send it", runLoad, true},
    {"reset", "[OPTION...]", "Reset a controller's DDS", runReset, true},
    {"flash-run", "[OPTION...]", "Run a configuration stored in flash", runFlashRun, true},
    {"flash-save", "[OPTION...]", "Save the sequence in RAM into a flash slot", runFlashSave, true},
    {"plan", "[OPTION...]", "Show what a RAM load would really do; send nothing", runPlan},
    {"decode", "[HEX...]", "Decode controller commands from their bytes", runDecode},
    {"laser-file", "show|make ...", "Show a laser file, or make one from JSON", runLaserFile},
};

// ---- Shared by the verbs (cli_io.cpp) ----

// Raw bytes to standard output or standard error, flushed at once so that a
// script reading line by line sees each answer as it is made.
void writeOut(std::string_view bytes);
void writeErr(std::string_view bytes);

// "orvendelctl VERB: REASON" and a usage line on standard error; returns 2.
int usageError(std::string_view verb, std::string_view reason, std::string_view usage);

// True when the verb's own words (before any "--") ask for help.
bool asksForHelp(const Args &args);
