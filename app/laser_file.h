// The laser properties file: the 352-byte image of `LaserProperties`, four
// 88-byte records, chosen by the operator from the laser-settings menu.
#pragma once

#include "app/tables.h"

#include <string>

// Reads a laser file into `table`. The table is filled only when the whole
// file was read and is exactly one laser file long; otherwise it is left as
// it was and `why` holds one line telling the operator what was wrong.
// Uses no widgets, so command-line tools share it.
bool readLaserFile(const std::string &path, LaserProperty (&table)[LASER_COUNT], std::string &why);

// Fills `LaserProperties` from the file at `path` (zero-terminated), names the
// four items of the laser list after it and makes the controller actions
// available. A file that cannot be used is reported in a pop-up and changes
// nothing.
void LoadLaserData(const char *path);
