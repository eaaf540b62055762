// The slot file ConfigSaves.cfg as bytes: the 640-byte image of `LaserScans`,
// twenty 32-byte records, read into a table and written from one. No pop-ups:
// the panel says what went wrong.
#pragma once

#include "app/core/atomic_file.h"
#include "app/tables.h"

#include <cstddef>
#include <string>
#include <string_view>

// Name of the slot file; it has no folder, so it lies in the working directory.
inline constexpr char SLOT_FILE_NAME[] = "ConfigSaves.cfg";
// Copy of a slot file that a save would lose bytes of, or that was read as
// the earlier program's text-mode image, kept when the first save replaces it.
inline constexpr char SLOT_BACKUP_NAME[] = "ConfigSaves.cfg.bak";

using SlotTable = ScanSlot[LASER_COUNT][SLOT_COUNT];

// Where the table's image lies in a slot file's bytes.
struct SlotImage {
    std::string bytes;     // at most one table image; shorter when the file was
    bool textMode = false; // undone from the earlier program's CR LF image
    bool cut = false;      // the file was longer: its bytes past the image are left out
};

// The earlier Windows program wrote the table in text mode, every 0x0A as
// 0x0D 0x0A. A longer file is such an image only when every 0x0A follows a
// 0x0D and undoing the pairs gives exactly one table; any other longer file
// gives its first 640 bytes.
SlotImage slotImageOf(std::string_view fileBytes);

enum class SlotLoad {
    Read,       // all twenty records
    Short,      // the whole records that the file holds; the rest keep their values
    Missing,    // no file: the table is as it was
    CannotOpen, // the file is there but cannot be opened: the table is as it was
    Refused,    // a folder, pipe, device or socket: the table is as it was
    ReadFailed, // opened but not read: the table is as it was
};

struct SlotFileLoad {
    SlotLoad status = SlotLoad::Missing;
    std::size_t filled = 0;    // whole records taken into the table
    bool keepOriginal = false; // the first save keeps the file as it was read
    std::string why;           // the reason in one line (any status but Read)
};

// Fills `table` from the slot file at `path`.
SlotFileLoad readSlotFile(const std::string &path, SlotTable &table);

// The 640-byte image of `table`.
std::string slotFileImage(const SlotTable &table);

// Writes the image of `table` to the slot file at `path` with the data-file
// writer; with `keepOriginalAs`, the file there is kept under that name first.
FileSave writeSlotFile(const std::string &path, const SlotTable &table,
                       const std::string &keepOriginalAs = {});
