// Reading a laser properties file into a table, with no panel: the panel,
// the command-line tool and the simulator share it.
#pragma once

#include "app/tables.h"

#include <string>

enum class LaserLoad {
    Loaded,     // the table holds the file's four records
    CannotOpen, // missing, or the open was refused
    Refused,    // found, but not a laser file (size, kind, read error)
};

// Reads the laser file at `path` into `table`: all four records of the file
// or, when it cannot be used, nothing; `why` then holds one line telling the
// operator what was wrong.
LaserLoad loadLaserImage(const std::string &path, LaserProperty (&table)[LASER_COUNT],
                         std::string &why);

// The same, true when loaded.
bool readLaserFile(const std::string &path, LaserProperty (&table)[LASER_COUNT], std::string &why);
