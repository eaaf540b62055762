// Texts of the panel's preview: its lines, the names of the values a refusal
// concerns, the value fields' tooltips, and the plot's notes.
#pragma once

#include <optional>
#include <string>

namespace msg::preview {

inline constexpr char kLoadLaserFile[] =
    "Load a laser file (Laser Settings \u203A Load...) to see what the controller will do.";

// The values a refusal can concern, as the panel labels them.
inline constexpr char kModeLabel[] = "Mode";
inline constexpr char kFreqLabel[] = "Lock frequency";
inline constexpr char kEndFreqLabel[] = "End frequency";
inline constexpr char kScanTimeLabel[] = "Scan time";
inline constexpr char kCpSetting1Label[] = "Charge-pump setting 1 of the laser file";
inline constexpr char kCpSetting2Label[] = "Charge-pump setting 2 of the laser file";
inline constexpr char kCpSetting3Label[] = "Charge-pump setting 3 of the laser file";
inline constexpr char kListLabel[] = "Command list";
// What passes for the mode, in the mode buttons' words.
inline constexpr char kModeRange[] = "Constant Frequency or DDS Scan";

inline constexpr char kNoLock[] = "No lock: the DDS frequency is refused";
inline constexpr char kNoScan[] = "No scan: the scan command is refused";
// A scan refused before anything of it is built, naming the value to mend:
// "No lock and no scan are built: the End frequency lies across zero from the
// lock frequency".
std::string notBuiltLine(const char *label);
inline constexpr char kNoModeCommands[] =
    "This mode adds no commands: only the fixed head would be sent";

// Where an action on the selected laser goes.
struct VerdictTarget {
    std::string name; // UTF-8; may be empty
    int laser = 0;
    std::string host; // UTF-8
    int port = 0;
    double ddsClockMHz = 0.0;
};
// "Cooler 780 (laser 0) at 127.0.0.1:50101, DDS clock 1000 MHz: the RAM load
// would send 10 commands (30 bytes)"; "Laser 2 at ..." for a laser without a
// name.
std::string verdictLine(const VerdictTarget &target, bool accepted, std::size_t commands,
                        std::size_t bytes);
// "Divider 2, DDS 93.75 MHz, tuning word 402653184".
std::string dividerLine(int divider, double ddsMHz, std::optional<unsigned long> tuningWord);
// "Locks to 3000 MHz, error 0 Hz".
std::string lockLine(double actualMHz, double errorHz);
// "Span 372.53 MHz (requested 500 MHz)", and the same for the end and rate.
std::string spanLine(double actualMHz, double requestedMHz);
std::string endLine(std::optional<double> actualMHz, double requestedMHz);
std::string rateLine(std::optional<double> actualMHzPerMs, std::optional<double> requestedMHzPerMs);
std::string warningLine(const std::string &warning);
// "Lock frequency: FREQ Set to low or high ERROR — passes 200 to 6400 MHz, either sign".
std::string refusalLine(const char *label, const std::string &message, const std::string &range);

// Tooltips of the value fields: unit, then what passes.
std::string freqTip(const std::string &range);
std::string endFreqTip(const std::string &range);
std::string scanTimeTip(const std::string &range);
// The lock frequencies some divider band holds, before the laser's DDS clock
// is known.
std::string bandsOnlyRange(double lowMHz, double highMHz);

// The plot's notes when it has nothing to draw.
inline constexpr char kPlotNoLaser[] = "No laser file loaded";
inline constexpr char kPlotNothingSent[] = "Nothing would be sent";
inline constexpr char kPlotNoLock[] = "No lock frequency in this mode";
// "divider 2 band".
std::string bandName(int divider);

} // namespace msg::preview
