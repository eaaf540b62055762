/*
 * Builds file contents in memory for tests and moves whole files to and from disk. The put
 * functions overwrite bytes inside an array that the caller has already sized, while the laser
 * images go from names and ports to records and then through the program's own encoder. The JSON
 * helper instead edits a given text to make it nest too deeply.
 */
#include "tests/support/file_images.h"

#include "app/core/records.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>

namespace testsupport {

// The unsigned copy makes the shifts well defined for negative values: -2 is stored as FE FF FF
// FF.
void putI32(QByteArray &bytes, qsizetype at, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((u >> (8 * i)) & 0xFFu);
}

// Stores the bit pattern, lowest byte first: 1.0 becomes six zero bytes, then F0 3F.
void putF64(QByteArray &bytes, qsizetype at, double value) {
    std::uint64_t u = 0;
    std::memcpy(&u, &value, sizeof u);
    for (int i = 0; i < 8; ++i)
        bytes[at + i] = static_cast<char>((u >> (8 * i)) & 0xFFu);
}

// Writes no terminator and checks no bounds; the text must fit behind `at`.
void putText(QByteArray &bytes, qsizetype at, const std::string &text) {
    std::memcpy(bytes.data() + at, text.data(), text.size());
}

LaserProperty laserRecord(std::string_view name, std::string_view host, int port,
                          double ddsClockMHz) {
    LaserProperty laser{};
    setLaserText(laser.name, name);
    setLaserText(laser.host, host);
    laser.port = port;
    laser.ddsClock = ddsClockMHz;
    return laser;
}

QByteArray laserFileImage(const LaserProperty (&lasers)[LASER_COUNT]) {
    QByteArray image(static_cast<qsizetype>(LASER_FILE_SIZE), '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(image.data());
    for (std::size_t i = 0; i < LASER_COUNT; ++i)
        encodeLaserProperty(lasers[i], bytes + i * LASER_RECORD_SIZE);
    return image;
}

QByteArray laserImage(const std::vector<std::string> &names, const std::vector<int> &ports) {
    LaserProperty lasers[LASER_COUNT];
    for (std::size_t i = 0; i < LASER_COUNT; ++i)
        lasers[i] = laserRecord(i < names.size() ? names[i] : std::string(), "127.0.0.1",
                                i < ports.size() ? ports[i] : 0);
    return laserFileImage(lasers);
}

// Replaces the rest of the line after the first "reserved" key, so the input must hold that key
// and a newline after it. The brackets balance, which leaves depth as the only thing wrong with
// them.
QByteArray deeplyNestedLaserJson(const QByteArray &demoJson) {
    constexpr qsizetype kLevels = 31000;
    const QByteArray reserved = "\"reserved\": ";
    const qsizetype at = demoJson.indexOf(reserved) + reserved.size();
    const qsizetype end = demoJson.indexOf('\n', at);
    QByteArray nested = demoJson.left(at);
    nested += QByteArray(kLevels, '[') + QByteArray(kLevels, ']');
    return nested + demoJson.mid(end);
}

// A failed assertion leaves only this function; the calling test runs on, marked as failed.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// An empty file and an unreadable one look the same to the caller.
QByteArray readBytes(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(1 << 20);
}

} // namespace testsupport
