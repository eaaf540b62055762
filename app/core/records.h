// Byte images of the table records as they lie in the laser file and the slot
// file: little-endian fields at fixed offsets.
#pragma once

#include "app/tables.h"

// Field offsets of a laser record (88 bytes).
constexpr std::size_t LASER_OFF_NAME = 4;
constexpr std::size_t LASER_OFF_HOST = 24;
constexpr std::size_t LASER_OFF_PORT = 44;
constexpr std::size_t LASER_OFF_DDS_CLOCK = 56;
constexpr std::size_t LASER_OFF_SPARE = 64;
constexpr std::size_t LASER_OFF_CP1 = 72;
constexpr std::size_t LASER_OFF_CP2 = 76;
constexpr std::size_t LASER_OFF_CP3 = 80;

// Field offsets of a slot record (32 bytes).
constexpr std::size_t SLOT_OFF_LOCK_FREQ = 0;
constexpr std::size_t SLOT_OFF_END_FREQ = 8;
constexpr std::size_t SLOT_OFF_SCAN_TIME = 16;
constexpr std::size_t SLOT_OFF_MODE = 24;
constexpr std::size_t SLOT_OFF_RESERVED = 28;

void decodeLaserProperty(const unsigned char *bytes, LaserProperty &out);
void encodeLaserProperty(const LaserProperty &in, unsigned char *bytes);
void decodeScanSlot(const unsigned char *bytes, ScanSlot &out);
void encodeScanSlot(const ScanSlot &in, unsigned char *bytes);

// The four records of a laser file image (LASER_FILE_SIZE bytes) into
// table[0] .. table[LASER_COUNT - 1].
void decodeLaserFile(const unsigned char *bytes, LaserProperty *table);
