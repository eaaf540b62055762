// Texts of the panel's status line: the names of the actions it reports and
// the words of their outcomes.
#pragma once

#include <cstddef>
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

// "1 command (1 byte)", "10 commands (30 bytes)": what a list carries, as the
// status line and the preview count it.
inline std::string counted(std::size_t count, const char *one, const char *many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}
inline std::string listSize(std::size_t commands, std::size_t bytes) {
    return counted(commands, "command", "commands") + " (" + counted(bytes, "byte", "bytes") + ")";
}
inline std::string sent(std::size_t commands, std::size_t bytes) {
    return "sent " + listSize(commands, bytes);
}
// "Flash save slot 2": the flash actions name the slot they acted on.
inline std::string withSlot(const char *action, int slot) {
    return std::string(action) + " slot " + std::to_string(slot);
}
inline std::string refused(const std::string &first, int more) {
    return "refused: " + first + (more > 0 ? " (+" + std::to_string(more) + " more)" : "");
}
inline std::string failed(const std::string &reason) {
    return "failed: " + reason;
}

// The Standard I/O line beside the pop-up of a slot file that was not read:
// the full path and why.
inline std::string slotFileNotRead(const std::string &path, const std::string &why) {
    return "The slot file " + path + " was not read: " + why;
}

} // namespace msg::status
