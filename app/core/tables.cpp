/*
 * Holds the laser table and its scan slots, both zeroed at start, and converts fixed-width text
 * fields to and from strings.
 */
#include "app/tables.h"

#include <cstring>

static_assert(sizeof(double) == 8, "records hold IEEE-754 binary64 doubles");

LaserProperty LaserProperties[LASER_COUNT] = {};
ScanSlot LaserScans[LASER_COUNT][SLOT_COUNT] = {};

std::string laserText(const char (&field)[LASER_TEXT_FIELD]) {
    const void *end = std::memchr(field, 0, LASER_TEXT_FIELD);
    // A text that fills the whole field has no terminator; its length is then the field's size.
    const std::size_t n =
        end ? static_cast<std::size_t>(static_cast<const char *>(end) - field) : LASER_TEXT_FIELD;
    return std::string(field, n);
}

void setLaserText(char (&field)[LASER_TEXT_FIELD], std::string_view text) {
    const std::size_t n = text.size() < LASER_TEXT_FIELD ? text.size() : LASER_TEXT_FIELD;
    std::memset(field, 0, LASER_TEXT_FIELD);
    std::memcpy(field, text.data(), n);
}
