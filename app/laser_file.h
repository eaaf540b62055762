// The laser properties file: the 352-byte image of `LaserProperties`, four
// 88-byte records, chosen by the operator from the laser-settings menu, or
// the same table in its JSON form (a path ending in ".json").
#pragma once

#include "app/core/laser_file_io.h"
#include "app/tables.h"

#include <string>

// The file the table was last loaded from or saved to; empty before either.
// The save dialog offers its name.
extern std::string laserFilePath;

// Fills `LaserProperties` from the file at `path` (zero-terminated), names the
// four items of the laser list after it and makes the controller actions
// available. A file that cannot be used is reported in a pop-up and changes
// nothing.
void LoadLaserData(const char *path);

// Writes `LaserProperties` to the file at `path`: the 352-byte image, or the
// JSON form for a ".json" path. A failure is reported in a pop-up and leaves
// the old file as it was. True when written.
bool SaveLaserData(const char *path);

// The Save dialog, then SaveLaserData: true when the table was written.
bool saveLaserTableFromDialog();

// What loading a file does once the file is read: the table takes `table`,
// the laser list the four names, and the controller actions become available.
void takeLaserTable(const LaserProperty (&table)[LASER_COUNT]);

// A laser's name as the panel shows it: the record's Windows-1252 text in UTF-8.
std::string laserDisplayName(const LaserProperty &record);
