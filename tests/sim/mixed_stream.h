// A long mixed stream of what the simulator is sent, for the tests that read
// its lines whole.
#pragma once

#include "tests/sim/hex.h"

#include <cstdint>
#include <string>
#include <vector>

// RAM loads, a scan list, flash saves and runs (an empty and a missing slot
// among them), values no encoder makes, commands that act at once, and more
// distinct commands than the output keeps lines of (and state lines in a row
// than it looks for before it rests its kept state lines), all three times
// over.
inline std::vector<std::uint8_t> mixedStream() {
    std::string hex;
    for (int round = 0; round < 3; ++round) {
        hex += ramLoadHex();
        hex += "C0 C1 A1 C1 A7 01 C1 AA 01 F6 FF FF FF 01 00 64 00 00 00 C1 AC 05 00 00 00 02 00 "
               "C1 AE 01 00 01 00 10 00 00 02 C1 A3 09 C4 01 ";
        hex += "C2 01 C3 01 C3 04 C3 07 C4 00 A5 00 00 00 00 18 A2 A3 02 AD FF 0F AF 05 ";
        for (int code = 0; code < 300; ++code) {
            static constexpr char digits[] = "0123456789ABCDEF";
            hex += "AD ";
            hex += digits[(code >> 4) & 0xF];
            hex += digits[code & 0xF];
            hex += ' ';
            hex += digits[(code >> 8) & 0xF];
            hex += "0 ";
        }
        hex += "C1 A2 C1 A2 ";
    }
    return fromHex(hex);
}
