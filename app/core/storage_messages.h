// Pop-up titles and texts of the laser file and the slot file, and the
// arguments of the laser file's selection dialog. The operator has seen these
// texts for years: they stay byte for byte as they are, spacing included.
#pragma once

#include <cstddef>
#include <string>

namespace storage_text {

// The laser-settings file dialog.
inline constexpr const char *LASER_DIALOG_DIRECTORY =
    "E:\\User Data\\Ferrow\\National Instruments\\Test Panels\\LaserTests";
inline constexpr const char *LASER_DIALOG_PATTERN = "*.laser";
inline constexpr const char *LASER_DIALOG_TYPES = "";
inline constexpr const char *LASER_DIALOG_TITLE = "Load Settings";

// The dialog was left without a choice.
inline constexpr const char *NO_FILE_TITLE = "File Error";
inline constexpr const char *NO_FILE_TEXT = "No file was selected";

// Reading failed; the laser path or the slot file's name follows the text.
inline constexpr const char *LOAD_ERROR_TITLE = "Load Error";
inline constexpr const char *LASER_LOAD_TEXT = "Failed to load laser data arrays. \n Filename: \n";
inline constexpr const char *SLOT_LOAD_TEXT = "Failed to load configuration. \n Filename: \n";

// Writing the slot file failed; the slot file's name follows the text.
inline constexpr const char *SAVE_ERROR_TITLE = "Save Error";
inline constexpr const char *SLOT_SAVE_TEXT = "Failed to save configuration. \n Filename: \n";

// One line appended under the file name, saying why a file that is present
// was refused or read only in part.
inline std::string whyLaserSize(std::size_t held, std::size_t expected) {
    return "The file holds " + std::to_string(held) + " bytes; a laser file holds " +
           std::to_string(expected) + ".";
}
inline std::string whyLaserGrown(std::size_t expected) {
    return "The file grew past " + std::to_string(expected) + " bytes while it was read.";
}
inline std::string whySlotShort(std::size_t held, std::size_t expected, std::size_t whole) {
    return "The file holds " + std::to_string(held) + " bytes of " + std::to_string(expected) +
           "; only its first " + std::to_string(whole) + " whole slots were read.";
}
inline std::string whyCannotOpen(const std::string &reason) {
    return "The file cannot be opened: " + reason;
}
inline std::string whyCannotRead(const std::string &reason) {
    return "The file cannot be read: " + reason;
}
inline constexpr const char *WHY_FOLDER = "The path names a folder, not a file.";
inline constexpr const char *WHY_NOT_REGULAR =
    "The path names a pipe, device or socket, not a regular file.";
inline constexpr const char *WHY_MISSING = "The file does not exist.";

} // namespace storage_text
