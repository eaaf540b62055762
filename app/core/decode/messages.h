// Every text the stream decoder gives about bad input: broken streams and
// values that no encoder produces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace msg::decode {

// "0x0A": a byte as two upper-case hex digits.
inline std::string hex2(unsigned value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // The masks keep both indexes within 0 to 15, so only the low byte shows: 0x1A5 gives "0xA5".
    // Starting from a std::string makes each + append a character; on the bare literal it would
    // move a pointer.
    return std::string("0x") + digits[(value >> 4) & 0xF] + digits[value & 0xF];
}

// Stream errors.
inline std::string unknownOpcode(unsigned byte, std::uint64_t offset) {
    return "unknown opcode " + hex2(byte) + " at offset " + std::to_string(offset);
}
inline std::string markerAfterMarker(std::uint64_t offset) {
    // The marker value is spelled out in the text, so it does not follow a change to EVENT_MARKER.
    return "event marker 0xC1 at offset " + std::to_string(offset) +
           " follows another event marker";
}
inline std::string cutOff(std::string_view name, std::size_t have, std::size_t need,
                          std::uint64_t offset) {
    // The view is copied into a string because std::string has no + for string_view before C++26.
    // Name "ScanDDS", have 5, need 12 and offset 40 give "ScanDDS at offset 40 cut off: 5 of 12
    // bytes received".
    return std::string(name) + " at offset " + std::to_string(offset) +
           " cut off: " + std::to_string(have) + " of " + std::to_string(need) + " bytes received";
}
inline std::string markerCutOff(std::uint64_t offset) {
    return "event marker at offset " + std::to_string(offset) + " cut off: no command follows";
}

// Values no encoder produces.
inline std::string notZeroOrOne(const char *field, unsigned value) {
    // The field name must not be null, since it is used to construct a std::string.
    return std::string(field) + " " + std::to_string(value) + " is not 0 or 1";
}
inline std::string outOfRange(const char *field, long long value, long long low, long long high) {
    // Signed arguments let negative values and limits print with their sign.
    return std::string(field) + " " + std::to_string(value) + " is outside " + std::to_string(low) +
           " to " + std::to_string(high);
}
inline std::string badDivider(unsigned value) {
    return "divider " + std::to_string(value) + " is not 1, 2 or 4";
}
inline std::string unusedBitsSet(const char *field, unsigned value) {
    // A value above 0xFF would lose its upper bits in this text, as hex2 prints one byte.
    return std::string(field) + " " + hex2(value) + " has bits set that carry nothing";
}
inline std::string badCpSetting3(unsigned bits, unsigned rangeByte) {
    // The bits print in decimal exactly as passed, so the caller must already have shifted them
    // down.
    return "charge-pump bits 5-3 " + std::to_string(bits) + " with range byte " + hex2(rangeByte) +
           " match no charge-pump setting 3";
}
inline std::string badConstant(unsigned value) {
    return "constant field " + std::to_string(value) + " is not 1";
}
inline constexpr char kZeroInterval[] = "interval 0 gives no sweep";
inline constexpr char kDacScanBounds[] = "low code is not below high code";

} // namespace msg::decode
