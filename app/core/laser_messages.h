// Texts of the laser records' checks and of their JSON form. Each names the
// laser (its index, as the laser list numbers it) and the field as the JSON
// form spells it, and says what the field accepts.
#pragma once

#include "app/core/json_messages.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace msg::laser {

// A value from the file, shown no longer than a message allows.
inline std::string quoted(std::string_view text) {
    return "\"" + msg::json::shown(text) + "\"";
}
inline std::string shown(std::string_view text) {
    // For numbers, which read better without quotes; the shortening is the same as in quoted().
    return msg::json::shown(text);
}
// The start shared by messages about a single field: at(2, "port") gives: laser 2 "port". What
// follows must bring its own space or colon.
inline std::string at(int laser, std::string_view field) {
    return "laser " + std::to_string(laser) + " " + msg::laser::quoted(field);
}

// The document as a whole.
inline std::string notJson(std::string_view detail) {
    // `detail` is appended whole, without the shortening that quoted() gives.
    return "not a JSON laser file: " + std::string(detail);
}
inline constexpr char kNotAnObject[] =
    "a JSON laser file is an object: {\"lasers\": [four records]}";
inline constexpr char kLasersMissing[] =
    "\"lasers\" is missing: a JSON laser file is {\"lasers\": [four records]}";
inline constexpr char kLasersNotArray[] = "\"lasers\" must be an array of 4 records";
inline std::string unknownTopField(std::string_view key) {
    return "unknown field " + msg::laser::quoted(key) + "; a JSON laser file holds only \"lasers\"";
}
// The 4 is spelled out here and in the texts above, while the reader compares with LASER_COUNT; a
// change of that constant has to be carried into them by hand.
inline std::string lasersCount(std::size_t held) {
    return "\"lasers\" holds " + std::to_string(held) + " records; a laser file holds 4";
}

// The shape of one record.
inline std::string laserNotObject(int laser) {
    return "laser " + std::to_string(laser) + " must be an object";
}
// `key` comes from the document and can be of any length, so it goes through quoted().
inline std::string unknownField(int laser, std::string_view key) {
    return "laser " + std::to_string(laser) + ": unknown field " + msg::laser::quoted(key);
}
inline std::string fieldMissing(int laser, std::string_view field) {
    return at(laser, field) + " is missing";
}

// Names and hosts.
inline std::string notText(int laser, std::string_view field) {
    return at(laser, field) + " must be a string";
}
// The 19 is fixed text, whereas the reader tests against LASER_TEXT_MAX; keep the two equal.
inline std::string textTooLong(int laser, std::string_view field, std::string_view value,
                               std::size_t characters) {
    return at(laser, field) + ": " + msg::laser::quoted(value) + " has " +
           std::to_string(characters) + " characters; at most 19 are accepted";
}
// `value` is the whole text and `character` the part of it that was refused, so the operator can
// find it in a long name.
inline std::string textNotEncodable(int laser, std::string_view field, std::string_view value,
                                    std::string_view character) {
    return at(laser, field) + ": " + msg::laser::quoted(value) + " holds " +
           msg::laser::quoted(character) + ", which Windows-1252 cannot encode";
}
// Takes no value, so the invalid bytes are not repeated in the message.
inline std::string textNotUtf8(int laser, std::string_view field) {
    return at(laser, field) + " is not valid UTF-8";
}
// JSON can carry a zero character as an escape, but in the record it would end the text early. The
// message therefore points to the tail field: for "host" it names "hostTail".
inline std::string textHoldsZero(int laser, std::string_view field) {
    // The argument is a std::string, so an unqualified call could pick std::quoted by
    // argument-dependent lookup where <iomanip> is included.
    return at(laser, field) + " holds a zero character; bytes after the text go in " +
           msg::laser::quoted(std::string(field) + "Tail");
}
// `field` is the tail's own key, such as "nameTail", not the key of the text it follows.
inline std::string tailNotHex(int laser, std::string_view field, std::string_view value) {
    return at(laser, field) + ": " + msg::laser::quoted(value) +
           " is not hex bytes such as \"41 0A\"";
}
// For 12 bytes behind a 10-character name: laser 0 "nameTail": 12 bytes do not fit; 9 follow the
// text's zero byte.
inline std::string tailTooLong(int laser, std::string_view field, std::size_t bytes,
                               std::size_t room) {
    return at(laser, field) + ": " + std::to_string(bytes) + " bytes do not fit; " +
           std::to_string(room) + " follow the text's zero byte";
}
inline std::string reservedNotHex(int laser, std::string_view value) {
    return at(laser, "reserved") + ": " + msg::laser::quoted(value) + " is not 16 bytes of hex";
}

// Numbers.
inline std::string notWholeNumber(int laser, std::string_view field, std::string_view accepted) {
    return at(laser, field) + " must be a whole number in " + std::string(accepted);
}
inline std::string portOutside(int laser, std::string_view value) {
    return at(laser, "port") + ": " + shown(value) + " is outside 1..65535";
}
// Names both forms that the reader's doubleValue takes.
inline std::string notNumber(int laser, std::string_view field) {
    return at(laser, field) + " must be a number or {\"hex\": \"<8 bytes>\"}";
}
inline std::string hexDoubleBad(int laser, std::string_view field) {
    return at(laser, field) + ": {\"hex\": ...} must hold 8 bytes of hex, as they lie in the file";
}
inline std::string clockNotAbove0(int laser, std::string_view value) {
    return at(laser, "ddsClockMHz") + ": " + shown(value) + " is not above 0";
}

// Charge-pump settings: the values the controller's current command accepts.
inline std::string cpNotThree(int laser) {
    return at(laser, "cp") + " must be an array of 3 whole numbers";
}
// The three setting messages share one signature because the reader's cpSetting receives them as
// function pointers. Their accepted values are also spelled out in laser_text.cpp, so a change
// belongs in both places.
inline std::string cp1Refused(int laser, std::string_view value) {
    return at(laser, "cp") + " setting 1: " + shown(value) + " is not one of 0, 20, 40, 60";
}
inline std::string cp2Refused(int laser, std::string_view value) {
    return at(laser, "cp") + " setting 2: " + shown(value) + " is not an even number in 0..14";
}
inline std::string cp3Refused(int laser, std::string_view value) {
    return at(laser, "cp") + " setting 3: " + shown(value) + " is outside 0..8";
}

// Reading a JSON laser file from disk.
inline std::string jsonTooLarge(std::size_t limit) {
    // `limit` is in bytes and is printed twice, as the size passed and as the most allowed.
    return "The file holds more than " + std::to_string(limit) +
           " bytes; a JSON laser file holds at most " + std::to_string(limit) + ".";
}

} // namespace msg::laser
