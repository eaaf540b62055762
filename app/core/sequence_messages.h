// Operator texts of the frequency plan, the RAM load and the one-command
// actions. LibErrors keeps pointers to the recorded ones, so each text has
// one static definition.
#pragma once

// Frequency plan: lock frequency outside every divider's band.
inline constexpr char MSG_FREQ_RANGE[] = "FREQ Set to low or high ERROR\n";

// RAM load: recorded in LibErrors.
inline constexpr char MSG_RAMP_ACROSS_ZERO[] = "Fatal Error cannot ramp across zero\n";
inline constexpr char MSG_MAX_CMD[] = "MAX CMD Number Exceeded";

// RAM load: the review of the collected messages (formats take the count,
// then the message's position from 0).
inline constexpr char MSG_REVIEW_HEAD[] = "Bad Setting in Sequence. Rabbit not programmed.";
inline constexpr char MSG_REVIEW_QUESTION_FORMAT[] =
    "Bad Setting in Sequence. Rabbit not programmed.\nView %d Error[s]?";
inline constexpr char MSG_REVIEW_TITLE_FORMAT[] = "Error %d";

// RAM load in the DAC-scan mode.
inline constexpr char MSG_DAC_SCAN_TITLE[] = "Under Construction";
inline constexpr char MSG_DAC_SCAN_TEXT[] = "DAC Scanning not yet complete";

// One-command actions: printed after the link's own lines when they fail.
inline constexpr char MSG_RESET_FAILED[] = "Error Resetting DDS.\n";
inline constexpr char MSG_FLASH_SAVE_FAILED[] = "Error saving config to flash.\n";
inline constexpr char MSG_FLASH_RUN_FAILED[] = "Error excuting config.\n";
