// Texts from a laser file (names, hosts) in lines for people: a control
// character is shown as \xNN (a line break as \x0A), so that a name can
// neither start a line of its own nor send escape sequences to a terminal.
#pragma once

#include <string>
#include <string_view>

namespace sim {

// `text` is UTF-8. C0 controls, DEL and the C1 controls U+0080 to U+009F
// (NEL among them) become \xNN with the code point in upper-case hex; every
// other character stays as it is.
std::string printable(std::string_view text);
void appendPrintable(std::string &out, std::string_view text);

} // namespace sim
