// Pop-up titles and texts of the laser file and the slot file, the arguments
// of the laser file's selection dialog, and the one-line reasons added under
// a file name. The operator has seen the titles and texts for years: they stay
// byte for byte as they are, spacing included.
#pragma once

#include <cstddef>
#include <string>

namespace msg::storage {

// The laser-settings file dialog.
inline constexpr char kLaserDialogDirectory[] =
    "E:\\User Data\\Ferrow\\National Instruments\\Test Panels\\LaserTests";
inline constexpr char kLaserDialogPattern[] = "*.laser";
inline constexpr char kLaserDialogTypes[] = "";
inline constexpr char kLaserDialogTitle[] = "Load Settings";
inline constexpr char kLaserSaveDialogTitle[] = "Save Settings";

// The dialog was left without a choice.
inline constexpr char kNoFileTitle[] = "File Error";
inline constexpr char kNoFileText[] = "No file was selected";

// Reading failed; the laser path or the slot file's name follows the text.
inline constexpr char kLoadErrorTitle[] = "Load Error";
inline constexpr char kLaserLoadText[] = "Failed to load laser data arrays. \n Filename: \n";
inline constexpr char kSlotLoadText[] = "Failed to load configuration. \n Filename: \n";

// Writing the slot file failed; the slot file's name follows the text.
inline constexpr char kSaveErrorTitle[] = "Save Error";
inline constexpr char kSlotSaveText[] = "Failed to save configuration. \n Filename: \n";
// Writing a laser file failed; its path follows the text.
inline constexpr char kLaserSaveText[] = "Failed to save laser data arrays. \n Filename: \n";

// One line appended under the file name, saying why a file that is present
// was refused or read only in part, or why a save failed.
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
inline constexpr char kWhyFolder[] = "The path names a folder, not a file.";
inline constexpr char kWhyNotRegular[] =
    "The path names a pipe, device or socket, not a regular file.";
inline constexpr char kWhyMissing[] = "The file does not exist.";

inline std::string whyCannotWrite(const std::string &reason) {
    return "The file cannot be written: " + reason;
}
inline std::string whyCannotCreate(const std::string &reason) {
    return "The file cannot be created: " + reason;
}
inline std::string whyNotSynced(const std::string &reason) {
    return "The file could not be flushed to the disk: " + reason;
}
inline std::string whyNotReplaced(const std::string &reason) {
    return "The new file could not take the old one's place: " + reason;
}
inline std::string whyNoBackup(const std::string &backupName, const std::string &why) {
    return "The file read at start could not be kept as " + backupName + ". " + why;
}
// A JSON laser file is read through the records' checks: one that would be
// refused on loading is not written. The faults follow, one a line.
inline constexpr char kWhyJsonChecks[] =
    "A JSON laser file takes only values a controller can use:";
// Said once in the Standard I/O window when a save went on without the copy
// of the file read at start. %s: the file's name, then why no copy was made.
inline std::string slotSavedWithoutCopy(const std::string &fileName, const std::string &notKept) {
    return fileName +
           " was saved, but the bytes of the file read at start that the slots do not hold "
           "were not kept. " +
           notKept + "\n";
}
inline std::string whyTooLargeToCopy(std::size_t limit) {
    return "It holds more than " + std::to_string(limit) + " bytes, too many to copy.";
}

} // namespace msg::storage
