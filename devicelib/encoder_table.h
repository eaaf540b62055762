// Every encoder of the library as data: its name, the command it makes, its
// arguments and how to call it. The command-line tool, the fuzzer, the tests
// and the benchmarks walk this one table instead of listing the encoders
// themselves.
#pragma once

#include "devicelib/commands.h"

#include <span>
#include <string_view>

namespace encoders {

enum class ArgKind { Int, Double };

struct ArgFormat {
    ArgKind kind;
    const char *name; // upper case, as usage lines show it: "PROFILE"
};

// One argument's value; the member that the argument's kind names is the one
// read.
struct ArgValue {
    int i = 0;
    double d = 0.0;
};

inline constexpr int kMaxArgs = 3;

// The DDS clock (MHz) at which every entry's example is accepted.
inline constexpr double kExampleClockMHz = 1000.0;

struct Entry {
    const char *name;     // the encoder's name without "cmd_": "setFreq"
    unsigned char opcode; // byte 0 of the accepted command; 0 when length is 0
    int length;           // full size of the accepted command; 0: no encoding, no buffer
    int argCount;
    ArgFormat args[kMaxArgs];
    ArgValue example[kMaxArgs]; // a typical accepted call at kExampleClockMHz
    CmdBuffer (*call)(const ArgValue *values, int *length);
};

// The encoders in the order of the opcode map's parts: fixed-code, frequency
// and sweep, phase detector and charge pump, DAC.
std::span<const Entry> table();

// Case-insensitive lookup by name without "cmd_"; null when there is none.
const Entry *find(std::string_view name);

// Calls the entry's encoder with its example arguments.
CmdBuffer callExample(const Entry &entry, int *length);

} // namespace encoders
