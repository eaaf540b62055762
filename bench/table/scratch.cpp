/*
 * Makes a uniquely named temporary folder and writes fixed-size binary files for the programs to
 * read. Each file is built whole in memory as an array, then handed to writeImage, which replaces
 * the old content or throws.
 */
#include "bench/table/scratch.h"

#include "app/core/records.h"
#include "bench/ram_load_lists.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace bench {

namespace {

template <std::size_t N>
void writeImage(const std::filesystem::path &file, const std::array<unsigned char, N> &image) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(N));
    // The stream buffers, and its destructor would swallow a failed write; the flush brings the
    // failure out here.
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace

ScratchFolder::ScratchFolder() {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = (std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") /
                           "orvendel-bench-XXXXXX")
                              .string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder: " +
                                 std::string(std::strerror(errno)));
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // An exception must not leave a destructor, so errors go into this code and leftovers are
    // accepted.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void writeLaserFile(const std::filesystem::path &file, std::uint16_t port) {
    std::array<unsigned char, LASER_FILE_SIZE> image{};
    for (int i = 0; i < LASER_COUNT; ++i) {
        LaserProperty laser = benchLaser();
        setLaserText(laser.name, "Bench " + std::to_string(i));
        setLaserText(laser.host, "127.0.0.1");
        laser.port = port;
        // Records start one record size apart: laser 2 begins at byte 2 * LASER_RECORD_SIZE.
        encodeLaserProperty(laser, image.data() + static_cast<std::size_t>(i) * LASER_RECORD_SIZE);
    }
    writeImage(file, image);
}

void writeEmptySlotFile(const std::filesystem::path &file) {
    writeImage(file, std::array<unsigned char, SCAN_FILE_SIZE>{});
}

} // namespace bench
