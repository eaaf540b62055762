/*
 * Judges laser records field by field and words the faults it finds. flaggedLaserFields applies
 * the accept rules to one record, laserRecordProblems turns the flagged fields into messages, and
 * laserTableProblems gathers these over the whole table. The integer rules take 64-bit values, so
 * a number can be tested before it is stored in a narrower field.
 */
#include "app/core/laser_checks.h"

#include "app/core/cp1252.h"
#include "app/core/laser_messages.h"

#include <charconv>
#include <cstring>

namespace {

// A field without a zero byte has no end mark: 19 characters fit, 20 fill it.
bool fillsField(const char (&field)[LASER_TEXT_FIELD]) {
    return std::memchr(field, 0, LASER_TEXT_FIELD) == nullptr;
}

// The size is taken before the conversion, because one byte of the record can become two or three
// in UTF-8.
std::string textProblem(int laser, std::string_view key, const char (&field)[LASER_TEXT_FIELD]) {
    const std::string text = laserText(field);
    return msg::laser::textTooLong(laser, key, cp1252ToUtf8(text), text.size());
}

} // namespace

bool laserPortAccepted(std::int64_t port) {
    return port >= 1 && port <= 65535; // a TCP port
}

bool laserClockAccepted(double mhz) {
    return mhz > 0; // false for NaN too
}

bool cpSetting1Accepted(std::int64_t v) {
    return v == 0 || v == 20 || v == 40 || v == 60;
}

// The same values stand in kCpSetting2Choices for editors; rule and list must change together, as
// for the other two settings.
bool cpSetting2Accepted(std::int64_t v) {
    return v >= 0 && v <= 14 && v % 2 == 0;
}

bool cpSetting3Accepted(std::int64_t v) {
    return v >= 0 && v <= 8;
}

// The charge-pump settings do not count here, so a record that holds nothing else is still unused.
// A port alone makes it a used one.
bool laserRecordUnused(const LaserProperty &r) {
    return r.name[0] == '\0' && r.host[0] == '\0' && r.port == 0 && r.ddsClock == 0.0;
}

LaserFieldSet flaggedLaserFields(const LaserProperty &r) {
    LaserFieldSet flagged;
    // Without this return an empty record would be flagged for its port and clock, both 0.
    if (laserRecordUnused(r))
        return flagged;
    if (fillsField(r.name))
        flagged.add(LaserField::Name);
    if (fillsField(r.host))
        flagged.add(LaserField::Host);
    if (!laserPortAccepted(r.port))
        flagged.add(LaserField::Port);
    if (!laserClockAccepted(r.ddsClock))
        flagged.add(LaserField::DdsClock);
    if (!cpSetting1Accepted(r.cpSetting1))
        flagged.add(LaserField::Cp1);
    if (!cpSetting2Accepted(r.cpSetting2))
        flagged.add(LaserField::Cp2);
    if (!cpSetting3Accepted(r.cpSetting3))
        flagged.add(LaserField::Cp3);
    return flagged;
}

std::vector<std::string> laserRecordProblems(int laser, const LaserProperty &r,
                                             LaserFieldSet skip) {
    namespace m = msg::laser;
    const LaserFieldSet flagged = flaggedLaserFields(r);
    // `skip` silences a message only; the field stays flagged in flaggedLaserFields.
    const auto told = [&](LaserField f) { return flagged.has(f) && !skip.has(f); };
    std::vector<std::string> out;
    if (told(LaserField::Name))
        out.push_back(textProblem(laser, "name", r.name));
    if (told(LaserField::Host))
        out.push_back(textProblem(laser, "host", r.host));
    if (told(LaserField::Port))
        out.push_back(m::portOutside(laser, std::to_string(r.port)));
    if (told(LaserField::DdsClock))
        out.push_back(m::clockNotAbove0(laser, laserNumberText(r.ddsClock)));
    if (told(LaserField::Cp1))
        out.push_back(m::cp1Refused(laser, std::to_string(r.cpSetting1)));
    if (told(LaserField::Cp2))
        out.push_back(m::cp2Refused(laser, std::to_string(r.cpSetting2)));
    if (told(LaserField::Cp3))
        out.push_back(m::cp3Refused(laser, std::to_string(r.cpSetting3)));
    return out;
}

std::vector<std::string> laserTableProblems(const LaserProperty (&table)[LASER_COUNT]) {
    std::vector<std::string> out;
    for (int i = 0; i < LASER_COUNT; ++i) {
        std::vector<std::string> some = laserRecordProblems(i, table[i]);
        out.insert(out.end(), some.begin(), some.end());
    }
    return out;
}

std::string laserNumberText(double v) {
    char buf[64];
    // to_chars writes no zero byte, so the string ends at r.ptr. The shortest form of a double
    // takes at most 24 characters, so the buffer cannot run out.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
