// Table-driven checks shared by the encoder tests: each case calls one
// encoder and names either the exact bytes it must deliver or the one message
// it must record.
#pragma once

#include "devicelib/commands.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace encoder_cases {

using Call = std::function<CmdBuffer(int *length)>;

struct Case {
    const char *label;
    Call call;
    const char *hex;     // accepted: bytes as "A0 01"; null when rejected
    const char *message; // rejected: the recorded text; null when accepted
};

inline std::string toHex(const unsigned char *bytes, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : " %02X", bytes[i]);
        out += pair;
    }
    return out;
}

inline std::vector<std::string> recordedMessages() {
    std::vector<std::string> out;
    for (int i = 0; i < LibErrors.count; ++i)
        out.emplace_back(LibErrors.messages[i]);
    return out;
}

inline void clearLibErrors() {
    LibErrors.count = 0;
}

// Runs one case on an emptied error list and checks the whole outcome.
inline void check(const Case &c) {
    SCOPED_TRACE(c.label);
    clearLibErrors();
    int length = -7; // any stale value must be overwritten
    const CmdBuffer buf = c.call(&length);
    ASSERT_NE(buf, nullptr) << "every allocating encoder returns its buffer";
    if (c.hex != nullptr) {
        EXPECT_EQ(toHex(buf.get(), length), c.hex);
        EXPECT_TRUE(recordedMessages().empty());
    } else {
        EXPECT_EQ(length, 0);
        EXPECT_EQ(recordedMessages(), std::vector<std::string>{c.message});
    }
}

inline void checkAll(const std::vector<Case> &cases) {
    for (const Case &c : cases)
        check(c);
}

} // namespace encoder_cases
