// The laser properties file: the 352-byte image of `LaserProperties`, four
// 88-byte records, chosen by the operator from the laser-settings menu.
#pragma once

#include "app/core/laser_file_io.h"

// Fills `LaserProperties` from the file at `path` (zero-terminated), names the
// four items of the laser list after it and makes the controller actions
// available. A file that cannot be used is reported in a pop-up and changes
// nothing.
void LoadLaserData(const char *path);
