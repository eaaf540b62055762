// The slot file ConfigSaves.cfg in the working directory, as the panel
// program reads it at start and writes it at a flash save and at exit.
#pragma once

#include "app/core/slot_file_io.h"

// Fills `LaserScans` from the slot file. A missing or unusable file is
// reported in a pop-up and leaves the table as it was; a short file fills the
// table as far as its whole records reach and is reported too.
void LoadScanData();

// Writes `LaserScans` to the slot file. The new file replaces the old one only
// once it is completely written; on any failure a pop-up says why and the old
// file stays whole. The first save after a load that could not take the whole
// file keeps that file as ConfigSaves.cfg.bak; where no copy can be made the
// save goes on, and the Standard I/O window says so once.
void SaveScanData();
