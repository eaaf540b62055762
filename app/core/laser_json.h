// The JSON form of a laser file, the form labs keep under version control:
//
//   {"lasers": [{"name": "Cooler 780", "host": "127.0.0.1", "port": 50101,
//                "ddsClockMHz": 1000.0, "spare": 0.0, "cp": [20, 6, 6],
//                "reserved": "00 00 ... 00"}, ... four records ...]}
//
// Every byte of a laser file survives the trip through it: names and hosts
// are UTF-8 of their Windows-1252 bytes up to the zero byte; the bytes after
// that zero byte go in "nameTail"/"hostTail" as hex pairs (absent when all
// zero); a 20-byte field with no zero byte is kept whole; "reserved" holds
// the record's 16 reserved bytes in file order (bytes 0-3, 48-55, 84-87); a
// double that is not finite is written {"hex": "<its 8 bytes in file order>"}.
#pragma once

#include "app/tables.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The reserved bytes of a record in file order: 4 at offset 0, 8 at 48, 4 at 84.
constexpr std::size_t LASER_RESERVED_BYTES = 16;
using LaserReserved = std::array<unsigned char, LASER_RESERVED_BYTES>;
LaserReserved laserReservedBytes(const LaserProperty &record);
void setLaserReservedBytes(LaserProperty &record, const unsigned char *bytes);

// The document of a table: two-space indents, one field a line, ending in a
// line break.
std::string laserTableToJson(const LaserProperty (&table)[LASER_COUNT]);

// Reads a document into `table`, all four records or nothing. Fields are as
// laserTableToJson writes them: name, host, port, ddsClockMHz, spare and cp
// are required, "reserved" and the tails are optional (absent: zero bytes),
// any other field is refused. Every record then passes the checks of
// laser_checks.h. False, with one message a fault in `problems`, when refused.
bool laserTableFromJson(std::string_view text, LaserProperty (&table)[LASER_COUNT],
                        std::vector<std::string> &problems);
