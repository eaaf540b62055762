/*
 * Keeps one optional record per laser in memory and words how the panel differs from a record. The
 * next load replaces a record and forgetting clears it; callers get copies, so they cannot alter
 * the store. Nothing is written to disk, so each run starts with no records.
 */
#include "app/ram_record.h"

#include "app/core/plan_messages.h"
#include "app/panel.h"
#include "app/tables.h"
#include "app/window_messages.h"

#include <array>
#include <vector>

namespace {

std::array<std::optional<RamLoadRecord>, LASER_COUNT> records;

// The mode buttons' words; a stored mode outside the three by its number.
std::string modeName(int mode) {
    switch (mode) {
    case MODE_CONST_FREQ:
        return msg::window::kConstFreqName;
    case MODE_DDS_SCAN:
        return msg::window::kDdsScanName;
    case MODE_DAC_SCAN:
        return msg::window::kDacScanName;
    default:
        return std::to_string(mode);
    }
}

std::string change(const std::string &from, const std::string &to, const char *unit) {
    return from + " \u2192 " + to + unit;
}

} // namespace

void rememberRamLoad(int laser, const RamLoadRecord &record) {
    if (laser >= 0 && laser < LASER_COUNT)
        records[laser] = record;
}

void forgetRamLoad(int laser) {
    if (laser >= 0 && laser < LASER_COUNT) {
        records[laser].reset();
        return;
    }
    // An index outside the table clears every laser: forgetRamLoad(-1) does so, while
    // rememberRamLoad(-1) does nothing.
    for (auto &record : records)
        record.reset();
}

std::optional<RamLoadRecord> lastRamLoad(int laser) {
    if (laser < 0 || laser >= LASER_COUNT)
        return std::nullopt;
    return records[laser];
}

// Compares the values exactly and leaves the clock out, so a later load of the same values counts
// as no difference.
std::string ramLoadDifferences(const RamLoadRecord &stored, const RamLoadRecord &panel) {
    using msg::plan::number;
    std::vector<std::string> parts;
    if (panel.freq != stored.freq)
        parts.push_back(change(number(stored.freq), number(panel.freq), " MHz"));
    if (panel.mode != stored.mode)
        parts.push_back(std::string(msg::window::kModeWord) +
                        change(modeName(stored.mode), modeName(panel.mode), ""));
    // One DDS scan on either side is enough to compare these. With both modes at constant
    // frequency, end frequencies of 3500 and 3600 add nothing.
    if (stored.mode == MODE_DDS_SCAN || panel.mode == MODE_DDS_SCAN) {
        if (panel.endFreq != stored.endFreq)
            parts.push_back(std::string(msg::window::kEndFreqWord) +
                            change(number(stored.endFreq), number(panel.endFreq), " MHz"));
        if (panel.scanTime != stored.scanTime)
            parts.push_back(std::string(msg::window::kScanTimeWord) +
                            change(number(stored.scanTime), number(panel.scanTime), " ms"));
    }
    std::string joined;
    for (const std::string &part : parts)
        joined += (joined.empty() ? "" : ", ") + part;
    return joined;
}
