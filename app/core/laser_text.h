// The four records of a laser table as an operator reads them: one block a
// laser, names and hosts in UTF-8, and each field a check flags marked with
// what it accepts.
#pragma once

#include "app/tables.h"

#include <string>

std::string laserTableText(const LaserProperty (&table)[LASER_COUNT]);
