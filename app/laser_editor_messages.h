// Texts of the laser-settings editor: its window, its fields, and why OK or
// a keystroke was refused. Faults name the laser and the field as the laser
// records' checks do (msg::laser), so that the operator reads one language.
#pragma once

#include "app/core/laser_messages.h"

#include <string>
#include <string_view>

namespace msg::editor {

inline constexpr char kTitle[] = "Laser Settings";
// A tab carries its laser's name, or its number while the name is empty.
inline std::string tabLabel(int laser, const std::string &name = {}) {
    return name.empty() ? "Laser " + std::to_string(laser) : name;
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

// How the controller at the laser's host:port ends a conversation, which
// decides what the link counts as delivered; kept in controllers.json, not in
// the laser record. Items in the order TcpEnding lists them.
inline constexpr char kEndingLabel[] = "Conversation ends";
struct EndingItem {
    const char *text;
    const char *tip; // what the ending takes as proof of delivery
};
inline constexpr EndingItem kEndingItems[] = {
    {"acknowledged (default)",
     "Delivered when the controller closes, or when every byte is acknowledged and no reset "
     "follows within 100 ms"},
    {"close", "Delivered only when the controller itself closes within 1000 ms; a reset or no "
              "close fails"},
    {"reset", "The controller ends every conversation with a reset: a reset after every byte was "
              "acknowledged counts as delivered"},
};
// OK took the records, but an ending chosen could not be written.
inline constexpr char kEndingNotSavedTitle[] = "Controller Settings Not Saved";
inline constexpr char kEndingNotSavedText[] =
    "The laser settings were taken; these conversation endings were not saved:\n";
// One ending not saved, led by its tab: "Cooler 780 (10.0.0.1:50101, close): ...".
inline std::string endingNotSaved(std::string_view tab, std::string_view key,
                                  std::string_view ending, std::string_view why) {
    return std::string(tab) + " (" + std::string(key) + ", " + std::string(ending) +
           "): " + std::string(why);
}

inline constexpr char kUnusedNote[] =
    "Unused laser: name, host, port and DDS clock are all empty or zero.";

// OK while a used record holds a value a controller cannot use.
inline constexpr char kRefusedTitle[] = "Edit Error";
inline constexpr char kRefusedText[] =
    "The laser settings were not taken; these fields hold values a controller cannot use:\n";

// What each field takes, after its label and "must be".
inline constexpr char kTextRule[] = "at most 19 characters";
inline constexpr char kPortRule[] = "a whole number from 1 to 65535";
inline constexpr char kClockRule[] = "a number above 0";
inline constexpr char kSpareRule[] = "a number";
inline constexpr char kCp1Rule[] = "one of 0, 20, 40, 60";
inline constexpr char kCp2Rule[] = "an even number from 0 to 14";
inline constexpr char kCp3Rule[] = "a whole number from 0 to 8";

// A field's fault in the dialog's own words: "DDS clock (MHz) must be a number
// above 0 (it holds 0)"; `held` is what the field holds.
inline std::string mustBe(std::string_view label, std::string_view rule, std::string_view held) {
    return std::string(label) + " must be " + std::string(rule) + " (it holds " +
           std::string(held) + ")";
}
// A number box whose text is no number: "... (\"1e\" is not a number)".
inline std::string mustBeNumber(std::string_view label, std::string_view rule,
                                std::string_view text) {
    return std::string(label) + " must be " + std::string(rule) + " (" + msg::laser::quoted(text) +
           " is not a number)";
}
// A name or host longer than the field: "20 characters: \"...\"".
inline std::string heldText(std::string_view text, std::size_t characters) {
    return std::to_string(characters) + " characters: " + msg::laser::quoted(text);
}
// A fault on the pop-up, led by the tab it is on: "Cooler 780: Port must be ...".
inline std::string onTab(std::string_view tab, std::string_view fault) {
    return std::string(tab) + ": " + std::string(fault);
}

// A keystroke or paste that a name or host does not take, or takes in part.
inline std::string textHoldsZero(std::string_view label) {
    return std::string(label) + " cannot hold a zero character";
}
inline std::string textNotEncodable(std::string_view label, std::string_view character) {
    return std::string(label) + ": " + msg::laser::quoted(character) +
           " is not a Windows-1252 character and was not taken";
}
inline std::string textCut(std::string_view label, std::string_view kept) {
    return std::string(label) + " holds at most 19 characters: it holds " +
           msg::laser::quoted(kept);
}

} // namespace msg::editor
