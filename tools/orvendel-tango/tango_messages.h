// Texts of the device server: its start-up lines, the reasons and
// descriptions of the errors its clients receive, and the sentences of its
// Status. Clients and operators read them byte for byte.
#pragma once

#include <string>

namespace msg::tango {

inline constexpr char kProgram[] = "orvendel-tango";

// ---- start-up (one line on standard error, then exit status 2) ----
inline constexpr char kUsage[] =
    "Usage: orvendel-tango INSTANCE                 (devices from the Tango database)\n"
    "       orvendel-tango --laser-file FILE --port PORT [--host HOST] [--slot-file FILE]\n";
// One line of the server on standard error: "orvendel-tango: WHY".
inline std::string programLine(const std::string &why) {
    return std::string(kProgram) + ": " + why + "\n";
}
inline std::string unknownOption(const std::string &word) {
    return "unknown option '" + word + "' (see --help)";
}
inline std::string missingValue(const std::string &option) {
    return "option '" + option + "' needs a value";
}
inline std::string missingOption(const std::string &option) {
    return "option '--" + option + "' is required without a Tango database";
}
inline std::string badPort(const std::string &text) {
    return "--port '" + text + "' is not a port number 1 to 65535";
}
inline std::string portTaken(const std::string &host, int port, const std::string &why) {
    return "cannot serve on " + host + ":" + std::to_string(port) + ": " + why;
}
inline std::string unusableLaserFile(const std::string &path, const std::string &why) {
    return "laser file " + path + ": " + why;
}
inline std::string unusableSlotFile(const std::string &path, const std::string &why) {
    return "slot file " + path + ": " + why;
}
inline std::string badLaserProperty(const std::string &device, const std::string &why) {
    return "device " + device + ": property Laser: " + why;
}
inline std::string missingProperty(const std::string &device, const std::string &name) {
    return "device " + device + ": property " + name + " is not set";
}
inline std::string serverFailed(const std::string &why) {
    return "Tango refused to start the server: " + why;
}
// The line that tells a starter the devices can be reached.
inline std::string readyLine(const std::string &names) {
    return "ready " + names + "\n";
}

// ---- errors raised to clients ----
// A RAM load refused by the build: the reason names each refused value with
// what would pass; the description holds the panel's review.
inline constexpr char kRefusedReason[] = "Refused: ";
inline std::string refusedField(const std::string &attribute, const std::string &range) {
    return attribute + " (would pass: " + range + ")";
}
// A conversation that failed: the controller's address and the first cause.
inline std::string failedReason(const std::string &hostPort, const std::string &cause) {
    return "Conversation with " + hostPort + " failed: " + cause;
}
// A flash save stores what the last RAM load sent; without one there is
// nothing on the controller to save.
inline constexpr char kFlashSaveNeedsLoad[] = "FlashSave needs a RAM load first";
inline constexpr char kFlashSaveNeedsLoadText[] =
    "The controller holds no RAM load from this device since it started or since its last "
    "flash run or DDS reset: run RamLoad, then FlashSave.";

// What a refused value is called for a client: the attribute it came from,
// or the laser file's field.
inline constexpr char kLaserFileField[] = "LaserFile ";
inline constexpr char kSlotRange[] = "0 to 4";
inline constexpr char kSlotFileReason[] = "Flash save done, slot file not written";
inline std::string slotFileText(const std::string &why) {
    return "The controller saved the setting into its flash; the slot file was not written: " + why;
}
// ---- Status ----
inline constexpr char kStatusReady[] = "Ready: no setting loaded from this device yet.";
inline constexpr char kStatusRamLoaded[] =
    "Running: the controller's RAM holds the last setting loaded and started.";
inline constexpr char kStatusFlashSaved[] =
    "Saved: the last setting loaded is also in the controller's flash.";
inline constexpr char kStatusRefused[] = "Alarm: the last action was refused; nothing was sent.";
inline constexpr char kStatusFailed[] = "Fault: the last conversation with the controller failed.";
inline std::string statusLastAction(const std::string &line) {
    return " Last action: " + line;
}

} // namespace msg::tango
