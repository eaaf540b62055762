// Texts of the plan of a setting: what would pass for a refused value, the
// warnings, and the labels of the plan's text form.
#pragma once

#include "app/core/plan_ranges.h"

#include <optional>
#include <string>
#include <vector>

namespace msg::plan {

// What would pass, for values whose range does not depend on the setting.
inline constexpr char kModeRange[] = "const or dds-scan";
inline constexpr char kCpSetting1Range[] = "0, 20, 40 or 60";
inline constexpr char kCpSetting2Range[] = "an even number from 0 to 14";
inline constexpr char kCpSetting3Range[] = "0 to 8";
inline constexpr char kListRange[] = "at most 38 commands";

// The values a band warning can name.
inline constexpr char kStart[] = "start";
inline constexpr char kRequestedEnd[] = "requested end";
inline constexpr char kRealEnd[] = "real end";

inline constexpr char kEndsAtZero[] = "the scan ends at 0 MHz, where nothing can be locked";

// Numbers as the plan's texts show them: at most six decimals, no trailing zeros.
std::string number(double value);

// "200 to 6400 MHz, either sign"; "none with a DDS clock of 0 MHz".
std::string lockRange(const std::vector<PlanInterval> &magnitudes, double ddsClockMHz);
// "from 0.15625 to below 35184372.088832 ms"; without bounds (a refused
// width) the command's own limits.
std::string scanTimeRange(const std::optional<PlanInterval> &bounds);
// "0 to 6400 MHz, other than 3000"; signed like freq.
std::string endFreqRange(const std::optional<PlanInterval> &magnitudes, double freq);

// "start 300 MHz lies outside the 400 to 4000 MHz band of divider 2"; the
// band carries the sign of the lock frequency (lockSign -1 or +1).
std::string outsideBand(const char *what, double valueMHz, double lockSign, double low, double high,
                        int divider);
// "real span 931.322575 MHz is 86.26 % off the requested 500 MHz".
std::string spanOff(double actualSpanMHz, double requestedSpanMHz, double percent);
// "the real end -104.5 MHz lies past 0 MHz".
std::string realEndPastZero(double actualEndMHz);

// Lines of the text form.
std::string headLine(int laser, const std::string &name, const char *mode, double ddsClockMHz,
                     bool accepted);
std::string dividerLine(int divider);
std::string lockLine(double requestedMHz, double ddsMHz);
std::string lockWordLine(unsigned long tuningWord, double actualDdsMHz, double actualMHz,
                         double errorHz);
inline constexpr char kLockRefused[] = "  no tuning word: the DDS frequency is refused";
// A lock that was not built: "Lock: requested -3000 MHz", then why, naming the
// value to mend ("endFreq").
std::string lockRequestLine(double requestedMHz);
std::string lockNotBuilt(const std::string &field);
std::string scanNotBuilt(const std::string &field);
// Why a value kept the mode's commands from being built, without the field.
inline constexpr char kAcrossZero[] = "the end frequency lies across zero from the lock frequency";
std::string scanLine(double requestedEndMHz, double requestedSpanMHz);
std::string scanWordLine(long stepWord, unsigned intervalWord, unsigned long timeWordMs,
                         unsigned long long steps);
std::string scanRealLine(double actualSpanMHz, const std::optional<double> &actualEndMHz,
                         const std::optional<double> &rateMHzPerMs,
                         const std::optional<double> &spanErrorPercent);
inline constexpr char kScanRefused[] = "  no scan command: the scan is refused";
std::string warningLine(const std::string &warning);
std::string refusalLine(const std::string &message, const std::string &field,
                        const std::string &range);
inline constexpr char kCommandsHead[] = "Commands:";
inline constexpr char kNoCommands[] = "Commands: none";

} // namespace msg::plan
