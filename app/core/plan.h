// The plan of a setting: what the controller will really do with the list a
// RAM load would send, computed from that very build. It sends nothing and
// leaves LibErrors, ddsClock and dividerIndex as they were, so a preview may
// run on every keystroke between two RAM loads.
#pragma once

#include "app/tables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The values a RAM load reads: laser index, mode, lock frequency (MHz), end
// frequency (MHz) and scan time (ms).
struct PlanSetting {
    int laser = 0;
    int mode = 0;
    double freq = 0.0;
    double endFreq = 0.0;
    double scanTime = 0.0;
};

// Names of the values a refusal can concern.
namespace plan_field {
inline constexpr char kMode[] = "mode";
inline constexpr char kFreq[] = "freq";
inline constexpr char kEndFreq[] = "endFreq";
inline constexpr char kScanTime[] = "scanTime";
inline constexpr char kCpSetting1[] = "cpSetting1"; // from the laser file
inline constexpr char kCpSetting2[] = "cpSetting2";
inline constexpr char kCpSetting3[] = "cpSetting3";
inline constexpr char kList[] = "list"; // the list as a whole (its length)
} // namespace plan_field

// One refused value: the message the build recorded, the value it concerns
// and, in words, what would pass for this laser.
struct PlanRefusal {
    std::string field;
    std::string message;
    std::string range;

    bool operator==(const PlanRefusal &) const = default;
};

// The lock frequency as the controller will hold it. The real values are
// absent when cmd_setFreq refused the DDS frequency.
struct LockPlan {
    double requestedMHz = 0.0;
    // The value that kept the lock from being built at all (a scan whose end
    // lies across zero: plan_field::kEndFreq); empty when it was built.
    std::string notBuiltFor;
    double ddsMHz = 0.0; // |f| / (16 d)
    std::optional<std::uint32_t> tuningWord;
    std::optional<double> actualDdsMHz; // tuningWord x clock / 2^32
    std::optional<double> actualMHz;    // sign(f) x actualDdsMHz x 16 d
    std::optional<double> errorHz;      // (actualMHz - f) x 10^6
};

// The words of an accepted cmd_ScanDDS, as sent, and the sweep they make.
struct ScanWords {
    std::int32_t stepWord = 0;
    std::uint16_t intervalWord = 0;
    std::uint32_t timeWordMs = 0;
    std::uint64_t steps = 0;    // floor(timeWordMs x 125 x clock / intervalWord)
    double actualSpanMHz = 0.0; // signed change of the lock frequency
};

// A DDS scan. The word-derived values are absent when no scan command was
// accepted; each further one also when its own inputs are missing.
struct ScanPlan {
    double requestedEndMHz = 0.0;
    std::string notBuiltFor;       // as LockPlan::notBuiltFor
    double requestedSpanMHz = 0.0; // endFreq - freq
    std::optional<ScanWords> words;
    std::optional<double> actualEndMHz;     // needs the real lock frequency
    std::optional<double> rateMHzPerMs;     // absent when the time word is 0
    std::optional<double> spanErrorPercent; // absent when the requested span is 0
};

struct SettingPlan {
    int laser = 0;
    std::string name; // the laser's name in UTF-8, from its Windows-1252 bytes
    int mode = 0;
    bool accepted = false;             // the RAM load would send the list
    std::vector<std::string> messages; // as the RAM load would show them
    std::vector<PlanRefusal> fields;
    // Absent in the DAC-scan mode and for a scan across zero: no divider is
    // chosen, nothing of the mode is built.
    std::optional<int> divider;
    double ddsClockMHz = 0.0;
    std::optional<LockPlan> lock; // absent in the DAC-scan mode
    std::optional<ScanPlan> scan; // DDS scan only
    std::vector<std::string> warnings;
    std::vector<std::string> hex; // one entry per command, "C1 A1"; none when refused
};

// The plan of setting for the laser record given (the record of
// LaserProperties[setting.laser] for the panel and the command-line tool).
SettingPlan planSetting(const LaserProperty &laser, const PlanSetting &setting);

// The mode's name in the command-line tool's words: "const", "dds-scan",
// "dac-scan"; "unknown" for a stored mode outside these.
const char *planModeName(int mode);
