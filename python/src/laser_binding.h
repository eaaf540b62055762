// The Python Laser: one record of a laser file, every byte of it kept, with
// its place (0..3) in the file.
#pragma once

#include "app/tables.h"

#include <pybind11/pybind11.h>

struct LaserRecord {
    LaserProperty record{};
    int index = 0;
};

// Laser, read_laser_file and write_laser_file.
void bindLasers(pybind11::module_ &m);

// Reads the laser file at path (either form) and gives its four records.
void readLaserTable(const std::string &path, LaserProperty (&table)[LASER_COUNT]);
