// The laser file an action names, in either of its forms, and the laser that
// --laser picks in it: an index 0..3, or the laser's exact name.
#pragma once

#include "app/tables.h"

#include <optional>
#include <string>

// Fills LaserProperties from the file, as the panel's menu does. When the
// file cannot be used, says why on standard error (one line a fault, each
// "orvendelctl VERB: PATH: WHY") and returns false.
bool loadLaserTable(const std::string &verb, const std::string &path);

// The laser `text` picks in `table`: 0 to 3 picks by index; any other text
// the one laser whose name, read as Windows-1252, is exactly `text` in UTF-8.
// None, with the reason in `why`, when no laser or more than one is named so.
std::optional<int> chooseLaser(const std::string &text, const LaserProperty (&table)[LASER_COUNT],
                               const std::string &file, std::string &why);

// Both at once for a verb: loads `file` and picks `laser` in it. None when
// either failed; the reason is then on standard error (a laser that cannot
// be picked with `usage`), and the verb ends with status 2.
std::optional<int> loadAndChooseLaser(const std::string &verb, const std::string &file,
                                      const std::string &laser, const char *usage);
