// The RAM load every suite checks byte for byte: a laser with DDS clock
// 1000 MHz and charge-pump settings 0, 0, 0 locked at a constant 3000 MHz
// (divider 2, 93.75 MHz at the DDS). Ten commands, 30 bytes.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// One line per command as written, upper-case hex pairs.
inline const std::vector<std::string> &workedExampleLines() {
    static const std::vector<std::string> lines = {"C0",
                                                   "C1 A1",
                                                   "C1 A0 01",
                                                   "C1 A9 00 00",
                                                   "C1 A6 03",
                                                   "C1 AF 01",
                                                   "C1 A5 00 00 00 00 18",
                                                   "C1 A8 02",
                                                   "C1 A2",
                                                   "C4 01"};
    return lines;
}

// The lines joined, each ending in `separator`.
inline std::string workedExampleText(char separator = '\n') {
    std::string text;
    for (const std::string &line : workedExampleLines())
        text += line + separator;
    return text;
}

// The lines joined by single spaces, as a journal entry's "hex" holds them.
inline std::string workedExampleHex() {
    std::string hex;
    for (const std::string &line : workedExampleLines())
        hex += (hex.empty() ? "" : " ") + line;
    return hex;
}

} // namespace testsupport
