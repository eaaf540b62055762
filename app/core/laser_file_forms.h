// A laser table to and from disk in both of its forms: the 352-byte image
// that the controllers' tools have always read, and the JSON form of
// laser_json.h. A path ending in ".json" (any case) holds the JSON form; any
// other path holds the image, whose bytes are never tested on loading.
#pragma once

#include "app/core/atomic_file.h"
#include "app/core/laser_file_io.h"
#include "app/tables.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

using LaserFileImage = std::array<unsigned char, LASER_FILE_SIZE>;

// The records of laser 0 to 3 in order, each in its 88-byte layout.
LaserFileImage laserFileImage(const LaserProperty (&table)[LASER_COUNT]);

// Writes the image of `table` to `path` through the data-file writer: the
// old file is replaced whole or left as it was (see saveDataFile).
FileSave saveLaserFile(const std::string &path, const LaserProperty (&table)[LASER_COUNT]);

bool isJsonLaserPath(std::string_view path);

// Largest JSON laser file read: four records written out take under 2 KiB,
// so this leaves room for any layout and stops a wrong file early.
constexpr std::size_t JSON_LASER_FILE_LIMIT = 64 * 1024;

// Loads either form into `table`: all four records or nothing. A JSON file
// must pass every check of laser_checks.h; `problems` then holds one line a
// fault (for a refused image, the one line of loadLaserImage).
LaserLoad loadLaserFileAnyForm(const std::string &path, LaserProperty (&table)[LASER_COUNT],
                               std::vector<std::string> &problems);

// The same, the lines joined by line breaks.
LaserLoad loadLaserFileAnyForm(const std::string &path, LaserProperty (&table)[LASER_COUNT],
                               std::string &why);
