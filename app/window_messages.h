// Texts of the panel window itself: its title, and the question asked when
// the operator leaves with laser-table edits that were not saved.
#pragma once

#include <string>

namespace msg::window {

// Leads the title when no laser file was loaded or saved yet.
inline constexpr char kNoLaserFile[] = "no laser file";
// Follows the file's name when the table was edited and not saved.
inline constexpr char kEditedMark[] = "*";
// Between the file's name and the panel file's own title.
inline constexpr char kTitleSeparator[] = " \u2014 ";

// The values of a RAM load beside the panel's.
inline constexpr char kConstFreqName[] = "Constant Frequency";
inline constexpr char kDdsScanName[] = "DDS Scan";
inline constexpr char kDacScanName[] = "DAC Scan";
inline constexpr char kModeWord[] = "mode ";
inline constexpr char kEndFreqWord[] = "end frequency ";
inline constexpr char kScanTimeWord[] = "scan time ";
// The preview's amber line: "Panel differs from the RAM load of 14:02:07:
// 3000 → 3100 MHz".
inline std::string differsLine(const std::string &clock, const std::string &differences) {
    return "Panel differs from the RAM load of " + clock + ": " + differences;
}
// Added to a flash save's status line when the slot records other values than
// the controller stored.
inline std::string flashRecordRemark(const std::string &clock, const std::string &differences) {
    return "; the slot records the panel's values, not the RAM load of " + clock +
           " the controller stored: " + differences;
}

// Saving over a laser file of the other form.
inline constexpr char kOtherFormTitle[] = "Save Settings";
inline std::string otherFormQuestion(const std::string &path, bool writesJson) {
    return path + " holds a laser file in the " + (writesJson ? "352-byte" : "JSON") +
           " form.\nSaving here writes the " + (writesJson ? "JSON" : "352-byte") +
           " form over it, which a tool that reads the old form cannot read. Replace it?";
}

inline constexpr char kLeaveTitle[] = "Unsaved Laser Settings";
inline std::string leaveQuestion(const std::string &file) {
    return "The laser settings were edited and not saved" +
           (file.empty() ? std::string() : " to " + file) +
           ".\nSave them before leaving? The slot file is written either way.";
}
inline constexpr char kSave[] = "Save";
inline constexpr char kDiscard[] = "Discard";
inline constexpr char kCancel[] = "Cancel";

} // namespace msg::window
