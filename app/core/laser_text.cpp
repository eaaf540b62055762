/*
 * Turns a laser table into text, one block a record, with a blank line between blocks. Each record
 * is first run through the field checks, and the resulting set of flagged fields decides which
 * lines get a remark on accepted values. Bytes that the plain fields would hide, those behind a
 * text's zero byte and the reserved ones, appear as hex only when some are not zero. Nothing here
 * alters the table.
 */
#include "app/core/laser_text.h"

#include "app/core/cp1252.h"
#include "app/core/hex_text.h"
#include "app/core/laser_checks.h"
#include "app/core/laser_json.h"

#include <algorithm>
#include <cstring>

namespace {

// What a flagged field accepts, after its value.
std::string flag(const LaserFieldSet &flagged, LaserField f, const char *accepts) {
    // Empty for a field that passed, so line() can append the result without a test.
    return flagged.has(f) ? std::string("   flagged: accepts ") + accepts : std::string();
}

// Pads the label to 13 characters so that values line up: "port" gets 9 spaces. A label must not
// be longer than 13, because the subtraction is unsigned and would wrap to a huge count.
std::string line(const char *label, const std::string &value, const std::string &mark = {}) {
    std::string out = "  ";
    out += label;
    out.append(std::max<std::size_t>(1, 13 - std::strlen(label)), ' ');
    return out + value + mark + "\n";
}

bool allZero(const unsigned char *bytes, std::size_t size) {
    return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
}

// The bytes after a text's zero byte, when any of them is not zero.
std::string tailLine(const char *label, const char (&field)[LASER_TEXT_FIELD]) {
    const std::size_t text = laserText(field).size();
    // With 19 or 20 bytes of text nothing lies behind the zero byte, and the size computed below
    // would be zero or wrap.
    if (text + 1 >= LASER_TEXT_FIELD)
        return {};
    const auto *tail = reinterpret_cast<const unsigned char *>(field) + text + 1;
    const std::size_t size = LASER_TEXT_FIELD - text - 1;
    return allZero(tail, size) ? std::string() : line(label, hexPairs(tail, size));
}

std::string reservedLine(const LaserProperty &r) {
    const LaserReserved bytes = laserReservedBytes(r);
    return allZero(bytes.data(), bytes.size())
               ? std::string()
               : line("reserved", hexPairs(bytes.data(), bytes.size()));
}

std::string quotedText(const char (&field)[LASER_TEXT_FIELD]) {
    return "\"" + cp1252ToUtf8(laserText(field)) + "\"";
}

std::string recordText(int laser, const LaserProperty &r) {
    const LaserFieldSet f = flaggedLaserFields(r);
    std::string out =
        "laser " + std::to_string(laser) + (laserRecordUnused(r) ? "  (unused)\n" : "\n");
    out += line("name", quotedText(r.name), flag(f, LaserField::Name, "at most 19 characters"));
    out += tailLine("name tail", r.name);
    out += line("host", quotedText(r.host), flag(f, LaserField::Host, "at most 19 characters"));
    out += tailLine("host tail", r.host);
    out += line("port", std::to_string(r.port), flag(f, LaserField::Port, "1..65535"));
    out += line("DDS clock", laserNumberText(r.ddsClock) + " MHz",
                flag(f, LaserField::DdsClock, "above 0"));
    // Printed without a remark, as no flag is looked up for this field.
    out += line("spare", laserNumberText(r.spare));
    out += line("cp 1", std::to_string(r.cpSetting1), flag(f, LaserField::Cp1, "0, 20, 40, 60"));
    out += line("cp 2", std::to_string(r.cpSetting2), flag(f, LaserField::Cp2, "even 0..14"));
    out += line("cp 3", std::to_string(r.cpSetting3), flag(f, LaserField::Cp3, "0..8"));
    return out + reservedLine(r);
}

} // namespace

std::string laserTableText(const LaserProperty (&table)[LASER_COUNT]) {
    std::string out;
    // The separator goes before every block but the first, so the text does not end in a blank
    // line.
    for (int i = 0; i < LASER_COUNT; ++i)
        out += (i == 0 ? "" : "\n") + recordText(i, table[i]);
    return out;
}
