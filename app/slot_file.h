// The slot file ConfigSaves.cfg in the working directory: the 640-byte image
// of `LaserScans`, twenty 32-byte records, read at start and written at exit.
#pragma once

// Name of the slot file; it has no folder, so it lies in the working directory.
inline constexpr const char *SLOT_FILE_NAME = "ConfigSaves.cfg";
// Copy of a damaged slot file, kept when the first save replaces it.
inline constexpr const char *SLOT_BACKUP_NAME = "ConfigSaves.cfg.bak";

// Fills `LaserScans` from the slot file. A missing or unusable file is
// reported in a pop-up and leaves the table as it was; a short file fills the
// table as far as its whole records reach and is reported too.
void LoadScanData();

// Writes `LaserScans` to the slot file. The new file replaces the old one only
// once it is completely written; on any failure a pop-up is shown and the old
// file stays whole.
void SaveScanData();
