// Texts that the device link prints to the standard input/output window.
// They are read by operators of the controllers, byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace msg::link {

// printf format of a failed connection; %d is the TCP error code.
inline constexpr char kConnectionErrorFormat[] = "TCP Connection Error: %d\n";
inline constexpr char kSendError[] = "Error sending Data\n";
inline constexpr char kCloseError[] = "Error Closing Socket\n";

// Text of each TCP error code, at index -code (0 to -21).
inline constexpr const char *kErrorTexts[] = {
    "No Error\n",
    "Unable To Register Service\n",
    "Unable To Establish Connection\n",
    "Existing Server\n",
    "Failed To Connect\n",
    "Server Not Registered\n",
    "Too Many Connections\n",
    "Read Failed\n",
    "Write Failed\n",
    "Invalid Parameter\n",
    "Out Of Memory\n",
    "Time Out Err\n",
    "No Connection Established\n",
    "General IO Err\n",
    "Connection Closed\n",
    "Unable To Load WinsockDLL\n",
    "Incorrect WinsockDLL Version\n",
    "Network Subsystem Not Ready\n",
    "Connections Still Open\n",
    "Disconnect Pending\n",
    "Info Not Available\n",
    "Host Address Not Found\n",
};
// Any code outside 0 to -21.
inline constexpr char kUnknownError[] = "Unknown Error\n";

// ---- The cause of a failed conversation, after "NAME HOST:PORT: " ----

inline constexpr char kCauseBadTarget[] = "no host and port to connect to";
inline constexpr char kCauseHostNotFound[] = "host not found";
inline constexpr char kCauseRefused[] = "connection refused";
inline constexpr char kCauseHostUnreachable[] = "host unreachable";
inline constexpr char kCauseNetworkUnreachable[] = "network unreachable";
inline constexpr char kCauseNoResources[] = "out of sockets or memory";
inline std::string causeTimedOut(unsigned int limitMs) {
    return "timed out after " + std::to_string(limitMs) + " ms";
}
// `progress`: " after N of M bytes", or empty when the count is unknown.
inline std::string causeTimedOutWriting(unsigned int limitMs, std::string_view progress) {
    return causeTimedOut(limitMs) + (progress.empty() ? "" : " with" + std::string(progress));
}
inline std::string bytesProgress(long long acknowledged, long long total) {
    return " after " + std::to_string(acknowledged) + " of " + std::to_string(total) + " bytes";
}
// A controller that must end the conversation itself took every byte but did not.
inline std::string causeNotClosed(unsigned int limitMs) {
    return "every byte acknowledged, but not closed by the controller within " +
           std::to_string(limitMs) + " ms";
}
inline std::string causeReset(std::string_view progress) {
    return "reset by the controller" + std::string(progress);
}
inline std::string causeClosed(std::string_view progress) {
    return "closed by the controller" + std::string(progress);
}
// The system's own words for any other errno, or the link's for its code.
inline std::string causeOther(std::string_view what) {
    return std::string(what);
}
// The line that leads a failure's report: "Cooler 780 127.0.0.1:50101: connection refused".
inline std::string leadLine(std::string_view target, std::string_view cause) {
    return std::string(target) + ": " + std::string(cause);
}

// ---- The controllers' settings file and what a close showed ----

inline std::string settingsFault(std::string_view path, std::string_view fault) {
    return "The controller settings " + std::string(path) + " are ignored: " + std::string(fault) +
           "\n";
}
inline std::string settingsEntryFault(std::string_view path, std::size_t line,
                                      std::string_view fault) {
    return "The controller settings " + std::string(path) + ", line " + std::to_string(line) +
           ": " + std::string(fault) + "; that entry is ignored\n";
}
inline constexpr char kSettingsNotAnObject[] = "not an object of controllers by host:port";
inline std::string settingsEntryNotObject(std::string_view key) {
    return "the entry " + std::string(key) + " is not an object";
}
inline std::string settingsBadEnding(std::string_view key, std::string_view shown) {
    return "\"ending\" of " + std::string(key) + " is " + std::string(shown) +
           ", not \"acknowledged\", \"close\" or \"reset\"";
}
inline constexpr char kSettingsTooLarge[] = "larger than 1 MiB";
inline constexpr char kSettingsNoHome[] = "neither XDG_CONFIG_HOME nor HOME names a folder";
inline std::string settingsNotSaved(std::string_view path, std::string_view why) {
    return "The controller settings " + std::string(path) + " were not saved: " + std::string(why);
}

// Said once per controller when the default ending judged a close by what the
// controller's TCP stack showed alone; each names the setting that would
// judge it otherwise.
inline std::string noteResetAfterAll(std::string_view key, std::string_view path) {
    return "The controller " + std::string(key) +
           " reset the conversation after acknowledging every byte, which counts as a failure. "
           "If it ends every conversation with a reset, set \"ending\": \"reset\" for " +
           std::string(key) + " in " + std::string(path) + ".";
}
inline std::string noteAcknowledgedOnly(std::string_view key, std::string_view path) {
    return "The controller " + std::string(key) +
           " acknowledged every byte but did not end the conversation; that counted as "
           "delivered. To count only its own close, set \"ending\": \"close\" for " +
           std::string(key) + " in " + std::string(path) + ".";
}

} // namespace msg::link
