// What each laser's controller holds in RAM, as far as the panel knows: the
// values of its last RAM load from this panel and when it was sent. The
// preview marks a panel that differs from it, and a flash save that records
// other values than the controller stored says so.
#pragma once

#include <optional>
#include <string>

struct RamLoadRecord {
    std::string clock; // "HH:MM:SS" of the status line
    int mode = 0;
    double freq = 0.0;
    double endFreq = 0.0;
    double scanTime = 0.0;
};

// After a RAM load of `laser` that the controller took whole.
void rememberRamLoad(int laser, const RamLoadRecord &record);
// The controller of `laser` now runs something else (a flash slot); a laser
// outside 0..3 forgets every laser (a new laser table).
void forgetRamLoad(int laser);
std::optional<RamLoadRecord> lastRamLoad(int laser);

// "3000 → 3100 MHz", "mode Constant Frequency → DDS Scan, end frequency ...":
// each value of the panel that differs from the record, the lock frequency
// first and unnamed; the end frequency and scan time only where either mode
// is a DDS scan. Empty when nothing differs.
std::string ramLoadDifferences(const RamLoadRecord &stored, const RamLoadRecord &panel);
