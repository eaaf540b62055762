// Test helpers: a command list as text lines of upper-case hex pairs, and the
// laser record of the worked example.
#pragma once

#include "app/core/command_list.h"
#include "app/tables.h"
#include "devicelib/liberrors.h"
#include "tests/support/worked_example.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

inline std::string hexLine(const unsigned char *bytes, int length) {
    std::string line;
    for (int i = 0; i < length; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        if (i > 0)
            line += ' ';
        line += pair;
    }
    return line;
}

// Entries 1 to count - 1, one line per command, as the link would write them.
inline std::vector<std::string> listLines(const CommandList &list) {
    std::vector<std::string> lines;
    for (int i = 1; i < list.count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        lines.push_back(hexLine(list.buffers[at].get(), list.lengths[at]));
    }
    return lines;
}

inline std::vector<std::string> recordedMessages() {
    std::vector<std::string> out;
    for (int i = 0; i < LibErrors.count; ++i)
        out.emplace_back(LibErrors.messages[i]);
    return out;
}

// DDS clock 1000 MHz, charge-pump settings 0, 0, 0.
inline LaserProperty exampleLaser(const char *name = "Probe", const char *host = "127.0.0.1",
                                  int port = 0) {
    LaserProperty laser{};
    setLaserText(laser.name, name);
    setLaserText(laser.host, host);
    laser.port = port;
    laser.ddsClock = 1000.0;
    return laser;
}

// The worked example: 3000 MHz constant, ten commands, 30 bytes.
using testsupport::workedExampleLines;
