// What a laser record may hold before a lab's controller is driven with it:
// a name and host that fit their fields with a zero byte, a TCP port, a DDS
// clock above 0 and the charge-pump settings the controller's current command
// accepts. A record whose name, host, port and clock are all empty or zero is
// an unused laser, and none of its fields is flagged.
#pragma once

#include "app/tables.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class LaserField { Name, Host, Port, DdsClock, Spare, Cp1, Cp2, Cp3 };

// A set of fields of one record.
class LaserFieldSet {
  public:
    void add(LaserField f) { bits_ |= bit(f); }
    bool has(LaserField f) const { return (bits_ & bit(f)) != 0; }
    bool empty() const { return bits_ == 0; }
    bool operator==(const LaserFieldSet &) const = default;

  private:
    static std::uint32_t bit(LaserField f) { return 1u << static_cast<unsigned>(f); }
    std::uint32_t bits_ = 0;
};

// The values each charge-pump setting accepts, in the order an editor offers them.
inline constexpr int kCpSetting1Choices[] = {0, 20, 40, 60};
inline constexpr int kCpSetting2Choices[] = {0, 2, 4, 6, 8, 10, 12, 14};
inline constexpr int kCpSetting3Choices[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};

// Longest name or host: the 20-byte field keeps a zero byte after it.
constexpr std::size_t LASER_TEXT_MAX = LASER_TEXT_FIELD - 1;

bool laserPortAccepted(std::int64_t port);
bool laserClockAccepted(double mhz);
bool cpSetting1Accepted(std::int64_t v);
bool cpSetting2Accepted(std::int64_t v);
bool cpSetting3Accepted(std::int64_t v);

// Name, host, port and clock all empty or zero.
bool laserRecordUnused(const LaserProperty &record);

// The fields of a used record that hold a value outside what they accept;
// none for an unused record.
LaserFieldSet flaggedLaserFields(const LaserProperty &record);

// One message per flagged field of record `laser` (0..3), in field order,
// each naming the laser and the field and saying what it accepts. Fields in
// `skip` are left out (their fault was told another way).
std::vector<std::string> laserRecordProblems(int laser, const LaserProperty &record,
                                             LaserFieldSet skip = {});

// Checks every record of a table; the messages of all four in laser order.
std::vector<std::string> laserTableProblems(const LaserProperty (&table)[LASER_COUNT]);

// Numbers as the messages and the text form write them: the shortest text that
// reads back as the same double ("1000", "0.5", "nan", "-inf").
std::string laserNumberText(double v);
