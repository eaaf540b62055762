// Laser records made field by field for the laser-data tests, and the demo
// laser file of the source tree.
#pragma once

#include "app/core/laser_file_forms.h"
#include "app/core/records.h"
#include "app/tables.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_images.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace laserdata_test {

// A laser on 127.0.0.1 with a 1000 MHz clock and charge-pump settings 20, 6, 6.
inline LaserProperty usedRecord(const char *name, int port) {
    LaserProperty r = testsupport::laserRecord(name, "127.0.0.1", port);
    r.cpSetting1 = 20;
    r.cpSetting2 = 6;
    r.cpSetting3 = 6;
    return r;
}

inline std::string sourcePath(const std::string &relative) {
    const char *root = std::getenv("ORVENDEL_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

inline std::string imageBytes(const LaserProperty (&table)[LASER_COUNT]) {
    const LaserFileImage image = laserFileImage(table);
    return std::string(reinterpret_cast<const char *>(image.data()), image.size());
}

inline void tableFromBytes(const std::string &bytes, LaserProperty (&table)[LASER_COUNT]) {
    decodeLaserFile(reinterpret_cast<const unsigned char *>(bytes.data()), table);
}

} // namespace laserdata_test
