// Texts that the panel layer prints on standard error and shows in its own
// windows. Each stderr text is a printf format ending in a line break.
#pragma once

namespace msg::ui {

// Panel file lookup and loading. %s: the file name as given, then the places.
inline constexpr char kPanelFileMissing[] =
    "Orvendel: panel file \"%s\" not found (looked in %s)\n";
inline constexpr char kPanelFileTooLarge[] =
    "Orvendel: panel file \"%s\" is larger than %lld bytes; not loaded\n";
inline constexpr char kPanelFileUnreadable[] = "Orvendel: panel file \"%s\" cannot be read: %s\n";
inline constexpr char kPanelFileInvalid[] = "Orvendel: panel file \"%s\" is not a panel: %s\n";
inline constexpr char kNoSuchPanel[] = "Orvendel: panel file \"%s\" holds no panel %d\n";
inline constexpr char kDuplicateControl[] =
    "Orvendel: panel file \"%s\": control number %d is used twice (\"%s\")\n";
inline constexpr char kOnlyTopLevel[] =
    "Orvendel: panel file \"%s\": only top-level panels (parent 0) are supported\n";
// %s: file, callback name, object name; %d: control or item number.
inline constexpr char kUnknownCallback[] =
    "Orvendel: panel file \"%s\": no callback named \"%s\" for \"%s\" (%d)\n";

// Why a panel file is not a panel, after "line N: " (kPanelFileLine).
// QString::arg texts.
inline constexpr char kPanelFileLine[] = "line %1: %2";
inline constexpr char kPanelFileNoUi[] = "no <ui> element";
inline constexpr char kPanelFileNoWidget[] = "no top-level <widget>";
inline constexpr char kPanelFileWidgetClass[] = "no widget class \"%1\"";
inline constexpr char kPanelFileBadValue[] = "\"%1\" is not a %2";
inline constexpr char kPanelFileTooDeep[] = "widgets and layouts nest deeper than %1 levels";
inline constexpr char kPanelFileElementsTooDeep[] = "elements nest deeper than %1 levels";
inline constexpr char kPanelFileBadPlace[] =
    "row %1, column %2, spanning %3 x %4, is not a place in a layout";
// %1: what asks (an attribute, a property, an element), %2: how many, %3: the bound.
inline constexpr char kPanelFileTooManyCells[] =
    "%1 asks for %2 rows or columns; a panel has fewer than %3";
inline constexpr char kPanelFilePropertyNamed[] = "property \"%1\"";
inline constexpr char kPanelFileNotAFile[] = "\"%1\" is not a regular file";
// Qt's form loader made nothing of a file that passed the checks above.
inline constexpr char kPanelFileNotBuilt[] = "Qt's form loader built no widget: %1";

// Start-up without a usable display.
inline constexpr char kNoDisplay[] =
    "Orvendel: no display: set DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM\n";
// %s: the display as named, then why it cannot be reached.
inline constexpr char kDisplayUnreachable[] = "Orvendel: display \"%s\" cannot be reached: %s\n";

// Why a display cannot be reached, when no address could be tried.
inline constexpr char kDisplayNotANameWhy[] = "not a display name";

// A pop-up that cannot be shown (no window system, or the program is ending
// on a signal) goes to standard error instead. %s: title, text.
inline constexpr char kPopupOnStderr[] = "%s: %s\n";

// The standard I/O window.
inline constexpr char kStdioTitle[] = "Orvendel \u2014 Standard I/O";
inline constexpr char kStdioClear[] = "Clear";
inline constexpr char kStdioSave[] = "Save...";
inline constexpr char kStdioSaveTitle[] = "Save Standard I/O";
inline constexpr char kStdioSaveFailed[] = "The log could not be saved to\n%1\n%2";

} // namespace msg::ui
