// The slot file the devices of one server share: read once at start, the
// saved record of a flash save written at once, the panel's way (the whole
// 640-byte table to a new file that replaces the old one only when whole).
// Without a path the table lives in memory only.
#pragma once

#include "app/core/slot_file_io.h"

#include <array>
#include <mutex>
#include <optional>
#include <string>

class SlotStore {
  public:
    explicit SlotStore(std::string path);

    // Reads the file. A missing file is an empty table, which the first flash
    // save creates; a short one fills what it holds and is kept as backup at
    // the first save. Anything else unusable gives why.
    std::optional<std::string> load();

    const std::string &path() const { return path_; }
    std::array<ScanSlot, SLOT_COUNT> row(int laser) const;

    // Records one slot of one laser and writes the file; gives why when the
    // file could not be written.
    std::optional<std::string> record(int laser, int slot, const ScanSlot &values);

  private:
    std::string path_;
    mutable std::mutex mutex_; // devices save from their own threads
    SlotTable table_{};
    bool keepOriginal_ = false;
};
