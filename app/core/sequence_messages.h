// Operator texts of the frequency plan, the RAM load and the one-command
// actions. LibErrors keeps pointers to the recorded ones, so each text has
// one static definition.
#pragma once

#include <cstdio>
#include <string>

namespace msg::sequence {

// Frequency plan: lock frequency outside every divider's band.
inline constexpr char kFreqRange[] = "FREQ Set to low or high ERROR\n";

// RAM load: recorded in LibErrors.
inline constexpr char kRampAcrossZero[] = "Fatal Error cannot ramp across zero\n";
inline constexpr char kMaxCmd[] = "MAX CMD Number Exceeded"; // no line break

// RAM load: the review of the collected messages. The head is the question's
// first line, printed alone where no question can be asked.
inline constexpr char kReviewHead[] = "Bad Setting in Sequence. Rabbit not programmed.";
inline std::string reviewQuestion(int count) {
    char text[96];
    std::snprintf(text, sizeof text, "%s\nView %d Error[s]?", kReviewHead, count);
    return text;
}
// Title of the pop-up of the message at `position`, counted from 0.
inline std::string reviewTitle(int position) {
    char text[32];
    std::snprintf(text, sizeof text, "Error %d", position);
    return text;
}

// RAM load in the DAC-scan mode.
inline constexpr char kDacScanTitle[] = "Under Construction";
inline constexpr char kDacScanText[] = "DAC Scanning not yet complete";

// One-command actions: printed after the link's own lines when they fail.
inline constexpr char kResetFailed[] = "Error Resetting DDS.\n";
inline constexpr char kFlashSaveFailed[] = "Error saving config to flash.\n";
inline constexpr char kFlashRunFailed[] = "Error excuting config.\n";

} // namespace msg::sequence
