// Texts of the panel's status line: the names of the actions it reports and
// the words of their outcomes.
#pragma once

#include <string>

namespace msg::status {

inline constexpr char kRamLoad[] = "RAM load";
inline constexpr char kFlashSave[] = "Flash save";
inline constexpr char kFlashRun[] = "Flash run";
inline constexpr char kReset[] = "DDS reset";
inline constexpr char kLaserFile[] = "Laser file";
inline constexpr char kLoaded[] = "loaded";
// Two spaces between the parts of a line.
inline constexpr char kSeparator[] = "  ";

inline std::string sent(int bytes) {
    return "sent " + std::to_string(bytes) + " bytes";
}
inline std::string refused(const std::string &first, int more) {
    return "refused: " + first + (more > 0 ? " (+" + std::to_string(more) + " more)" : "");
}
inline std::string failed(const std::string &reason) {
    return "failed: " + reason;
}

} // namespace msg::status
