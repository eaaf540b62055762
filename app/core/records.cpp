/*
 * Moves laser and slot records between their structs and their byte images one field at a time, so
 * the stored layout does not depend on how a compiler pads the structs. Each record's encoder
 * mirrors its decoder, and a change to one needs the same change in the other. Reserved bytes
 * travel both ways, so a record that is read and written again keeps them. No lengths are checked:
 * the caller supplies a buffer that holds the whole image.
 */
#include "app/core/records.h"

#include "devicelib/byteorder.h"

#include <cstring>

void decodeLaserProperty(const unsigned char *b, LaserProperty &out) {
    std::memcpy(out.reserved0, b, sizeof out.reserved0);
    // Text fields are copied at full width, so one filled to its last byte arrives without a
    // terminating zero.
    std::memcpy(out.name, b + LASER_OFF_NAME, LASER_TEXT_FIELD);
    std::memcpy(out.host, b + LASER_OFF_HOST, LASER_TEXT_FIELD);
    out.port = getLEInt32(b + LASER_OFF_PORT);
    // The 4-byte port at 44 ends at 48, which leaves 8 reserved bytes before the clock at 56.
    std::memcpy(out.reserved1, b + 48, sizeof out.reserved1);
    out.ddsClock = getLEDouble(b + LASER_OFF_DDS_CLOCK);
    out.spare = getLEDouble(b + LASER_OFF_SPARE);
    out.cpSetting1 = getLEInt32(b + LASER_OFF_CP1);
    out.cpSetting2 = getLEInt32(b + LASER_OFF_CP2);
    out.cpSetting3 = getLEInt32(b + LASER_OFF_CP3);
    // The last setting, at 80, ends at 84; the 4 bytes left complete the 88-byte record.
    std::memcpy(out.reserved2, b + 84, sizeof out.reserved2);
}

void encodeLaserProperty(const LaserProperty &in, unsigned char *b) {
    std::memcpy(b, in.reserved0, sizeof in.reserved0);
    std::memcpy(b + LASER_OFF_NAME, in.name, LASER_TEXT_FIELD);
    std::memcpy(b + LASER_OFF_HOST, in.host, LASER_TEXT_FIELD);
    putLEInt32(b + LASER_OFF_PORT, in.port);
    std::memcpy(b + 48, in.reserved1, sizeof in.reserved1);
    putLEDouble(b + LASER_OFF_DDS_CLOCK, in.ddsClock);
    putLEDouble(b + LASER_OFF_SPARE, in.spare);
    putLEInt32(b + LASER_OFF_CP1, in.cpSetting1);
    putLEInt32(b + LASER_OFF_CP2, in.cpSetting2);
    putLEInt32(b + LASER_OFF_CP3, in.cpSetting3);
    std::memcpy(b + 84, in.reserved2, sizeof in.reserved2);
}

void decodeScanSlot(const unsigned char *b, ScanSlot &out) {
    out.lockFreq = getLEDouble(b + SLOT_OFF_LOCK_FREQ);
    out.endFreq = getLEDouble(b + SLOT_OFF_END_FREQ);
    out.scanTime = getLEDouble(b + SLOT_OFF_SCAN_TIME);
    out.mode = getLEInt32(b + SLOT_OFF_MODE);
    std::memcpy(out.reserved, b + SLOT_OFF_RESERVED, sizeof out.reserved);
}

void encodeScanSlot(const ScanSlot &in, unsigned char *b) {
    putLEDouble(b + SLOT_OFF_LOCK_FREQ, in.lockFreq);
    putLEDouble(b + SLOT_OFF_END_FREQ, in.endFreq);
    putLEDouble(b + SLOT_OFF_SCAN_TIME, in.scanTime);
    putLEInt32(b + SLOT_OFF_MODE, in.mode);
    std::memcpy(b + SLOT_OFF_RESERVED, in.reserved, sizeof in.reserved);
}

void decodeLaserFile(const unsigned char *bytes, LaserProperty *table) {
    for (std::size_t i = 0; i < LASER_COUNT; ++i)
        decodeLaserProperty(bytes + i * LASER_RECORD_SIZE, table[i]);
}
