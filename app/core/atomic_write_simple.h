// Replacing a file whole: the bytes go to a new file beside it, reach the
// disk, and that file is renamed over the path, so a failure at any step
// leaves the old file as it was.
#pragma once

#include <cstddef>
#include <string>

// False, with one line saying what failed, when the file was not replaced.
bool writeFileAtomically(const std::string &path, const unsigned char *data, std::size_t size,
                         std::string &why);
