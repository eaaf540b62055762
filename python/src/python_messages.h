// Texts of the Python module: what it tells a script about values it cannot
// take. The system's own texts (refusals, link lines) come from their layers.
#pragma once

#include <string>
#include <string_view>

namespace msg::python {

// The caller modeFrom passes the Python repr of the argument, so a wrong name arrives already
// quoted, as 'scan', and a number arrives bare, as 7.
inline std::string unknownMode(std::string_view given) {
    return "mode must be \"const\", \"dds-scan\" or \"dac-scan\" (or 0, 1, 2), not " +
           std::string(given);
}
inline std::string notFinite(std::string_view what) {
    return std::string(what) + " must be a finite number";
}
// The range is written out here while indexOf tests against LASER_COUNT, so the two must change
// together.
inline std::string laserIndexOutside(long long index) {
    return "a laser's index is 0..3, not " + std::to_string(index);
}
// Takes the value as long long so that the message can show a number too large for the field, such
// as 2147483648.
inline std::string int32Outside(std::string_view field, long long value) {
    return std::string(field) + " must fit a 32-bit signed integer, not " + std::to_string(value);
}
inline constexpr char kCpNotThree[] = "cp must hold 3 whole numbers";
inline std::string reservedSize(std::size_t given) {
    return "reserved must be 16 bytes, not " + std::to_string(given);
}
inline std::string lasersCount(std::size_t given) {
    return "a laser file holds 4 lasers, not " + std::to_string(given);
}
// The names arrive as one string already joined by the caller and are placed between the
// parentheses unchanged.
inline std::string noLaserNamed(std::string_view name, std::string_view path,
                                std::string_view names) {
    return "no laser named \"" + std::string(name) + "\" in " + std::string(path) + " (it holds " +
           std::string(names) + ")";
}
inline std::string unknownCommand(std::string_view name) {
    return "no command named \"" + std::string(name) + "\"";
}
// The plural and the list of names depend on the wanted count: with 1, "f takes 1 argument (a), 2
// given"; with 0, "f takes 0 arguments, 1 given", without empty parentheses.
inline std::string argumentCount(std::string_view name, int wanted, std::string_view argNames,
                                 std::size_t given) {
    return std::string(name) + " takes " + std::to_string(wanted) + " argument" +
           (wanted == 1 ? "" : "s") + (wanted > 0 ? " (" + std::string(argNames) + ")" : "") +
           ", " + std::to_string(given) + " given";
}
inline std::string argumentNotWhole(std::string_view name, std::string_view arg) {
    return std::string(name) + ": " + std::string(arg) + " must be a whole number";
}
inline std::string argumentNotNumber(std::string_view name, std::string_view arg) {
    return std::string(name) + ": " + std::string(arg) + " must be a number";
}

inline constexpr char kDecodeNeedsBytes[] =
    "decode takes contiguous bytes (bytes, bytearray, memoryview)";

} // namespace msg::python
