// Texts that the panel layer prints on standard error and shows in its own
// windows. Each stderr text is a printf format ending in a line break.
#pragma once

namespace uimsg {

// Panel file lookup and loading. %s: the file name as given, then the places.
inline constexpr const char *kPanelFileMissing =
    "Orvendel: panel file \"%s\" not found (looked in %s)\n";
inline constexpr const char *kPanelFileTooLarge =
    "Orvendel: panel file \"%s\" is larger than %lld bytes; not loaded\n";
inline constexpr const char *kPanelFileUnreadable =
    "Orvendel: panel file \"%s\" cannot be read: %s\n";
inline constexpr const char *kPanelFileInvalid = "Orvendel: panel file \"%s\" is not a panel: %s\n";
inline constexpr const char *kNoSuchPanel = "Orvendel: panel file \"%s\" holds no panel %d\n";
inline constexpr const char *kDuplicateControl =
    "Orvendel: panel file \"%s\": control number %d is used twice (\"%s\")\n";
inline constexpr const char *kOnlyTopLevel =
    "Orvendel: panel file \"%s\": only top-level panels (parent 0) are supported\n";
// %s: file, callback name, object name; %d: control or item number.
inline constexpr const char *kUnknownCallback =
    "Orvendel: panel file \"%s\": no callback named \"%s\" for \"%s\" (%d)\n";
inline constexpr const char *kNoDisplay =
    "Orvendel: no display: set DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM\n";

// The standard I/O window.
inline constexpr const char *kStdioTitle = "Orvendel \u2014 Standard I/O";
inline constexpr const char *kStdioClear = "Clear";
inline constexpr const char *kStdioSave = "Save...";
inline constexpr const char *kStdioSaveTitle = "Save Standard I/O";
inline constexpr const char *kStdioSaveFailed = "The log could not be saved to\n%1\n%2";

} // namespace uimsg
