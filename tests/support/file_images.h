// Byte images of the data files for tests: little-endian fields put by hand at
// a byte offset, laser files made of records, and whole files written and
// read back as bytes.
#pragma once

#include "app/tables.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Fields put byte by byte, independent of the program's own encoders.
void putI32(QByteArray &bytes, qsizetype at, std::int32_t value);
void putF64(QByteArray &bytes, qsizetype at, double value);
void putText(QByteArray &bytes, qsizetype at, const std::string &text);

// One laser record: the given name, host, port and DDS clock; every other
// field and reserved byte zero.
LaserProperty laserRecord(std::string_view name, std::string_view host, int port,
                          double ddsClockMHz = 1000.0);

// The 352-byte laser file of the four records, as the program encodes them.
QByteArray laserFileImage(const LaserProperty (&lasers)[LASER_COUNT]);

// A laser file naming the four lasers; every controller on 127.0.0.1 at
// `ports` (0 where none is given), DDS clock 1000 MHz, charge-pump settings 0.
QByteArray laserImage(const std::vector<std::string> &names, const std::vector<int> &ports = {});

// The demo's JSON form (`demoJson`, as examples/demo.json holds it) with laser
// 0's "reserved" holding 31,000 nested arrays, the hostile file every reader
// refuses with kDeeplyNestedRefusal: the 17th level opens at line 10, column 32.
QByteArray deeplyNestedLaserJson(const QByteArray &demoJson);
inline constexpr char kDeeplyNestedRefusal[] =
    "not a JSON laser file: parse error at line 10, column 32: more than 16 levels of nesting";

// Writes `bytes` as the whole file at `path`; a failure fails the test.
void writeBytes(const QString &path, const QByteArray &bytes);
// The file's bytes (at most 1 MiB), or nothing when it cannot be read.
QByteArray readBytes(const QString &path);

} // namespace testsupport
