// The laser properties table and the configuration slot table, with the
// byte layouts of their files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int LASER_COUNT = 4;
constexpr int SLOT_COUNT = 5;
constexpr int LASER_TEXT_FIELD = 20; // name and host fields, zero-terminated within 20 bytes

// One laser; 88 bytes in the laser file.
struct LaserProperty {
    unsigned char reserved0[4];
    char name[LASER_TEXT_FIELD];
    char host[LASER_TEXT_FIELD];
    std::int32_t port;
    unsigned char reserved1[8];
    double ddsClock; // MHz
    double spare;    // not used
    std::int32_t cpSetting1;
    std::int32_t cpSetting2;
    std::int32_t cpSetting3;
    unsigned char reserved2[4];
};

// One configuration slot; 32 bytes in the slot file.
struct ScanSlot {
    double lockFreq; // MHz
    double endFreq;  // MHz
    double scanTime; // ms
    std::int32_t mode;
    unsigned char reserved[4]; // kept as read, written back unchanged
};

constexpr std::size_t LASER_RECORD_SIZE = 88;
constexpr std::size_t LASER_FILE_SIZE = LASER_RECORD_SIZE * LASER_COUNT; // 352
constexpr std::size_t SCAN_RECORD_SIZE = 32;
constexpr std::size_t SCAN_FILE_SIZE = SCAN_RECORD_SIZE * LASER_COUNT * SLOT_COUNT; // 640

extern LaserProperty LaserProperties[LASER_COUNT];
extern ScanSlot LaserScans[LASER_COUNT][SLOT_COUNT];

// The text of a name or host field: up to its first zero byte, never past the
// field's 20 bytes.
std::string laserText(const char (&field)[LASER_TEXT_FIELD]);
// Fills a name or host field: at most its 20 bytes of text (a text of 20
// bytes leaves no zero byte), the rest zero.
void setLaserText(char (&field)[LASER_TEXT_FIELD], std::string_view text);
