// Texts of the laser-settings editor: its window, its fields, and why OK or
// a keystroke was refused. Faults name the laser and the field as the laser
// records' checks do (msg::laser), so that the operator reads one language.
#pragma once

#include "app/core/laser_messages.h"

#include <string>
#include <string_view>

namespace msg::editor {

inline constexpr char kTitle[] = "Laser Settings";
inline std::string tabLabel(int laser) {
    return "Laser " + std::to_string(laser);
}

// Field labels, in the order the page shows them.
inline constexpr char kNameLabel[] = "Name";
inline constexpr char kHostLabel[] = "Host";
inline constexpr char kPortLabel[] = "Port";
inline constexpr char kClockLabel[] = "DDS clock (MHz)";
inline constexpr char kSpareLabel[] = "Spare value";
inline constexpr char kCp1Label[] = "Charge pump 1";
inline constexpr char kCp2Label[] = "Charge pump 2";
inline constexpr char kCp3Label[] = "Charge pump 3";

inline constexpr char kUnusedNote[] =
    "Unused laser: name, host, port and DDS clock are all empty or zero.";

// OK while a used record holds a value a controller cannot use.
inline constexpr char kRefusedTitle[] = "Edit Error";
inline constexpr char kRefusedText[] =
    "The laser settings were not taken; these fields hold values a controller cannot use:\n";

// A number field whose text is no number at all.
inline std::string notWholeNumber(int laser, std::string_view field, std::string_view text) {
    return msg::laser::at(laser, field) + ": " + msg::laser::quoted(text) +
           " is not a whole number";
}
inline std::string notNumber(int laser, std::string_view field, std::string_view text) {
    return msg::laser::at(laser, field) + ": " + msg::laser::quoted(text) + " is not a number";
}

// A keystroke or paste that a name or host does not take.
inline std::string textHoldsZero(int laser, std::string_view field) {
    return msg::laser::at(laser, field) + " cannot hold a zero character";
}

} // namespace msg::editor
