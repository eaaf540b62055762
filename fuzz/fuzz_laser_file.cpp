// The laser file reader on arbitrary file contents: the input is written to a
// temporary file and read back through readLaserFile. Only a file of exactly
// one laser image is accepted; then the table holds its four records, and
// otherwise the table is left untouched.
#include "app/core/laser_file_io.h"
#include "app/core/records.h"
#include "fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

static_assert(sizeof(LaserProperty) == LASER_RECORD_SIZE, "tables are compared bytewise");

// One file per process, so that parallel fuzzing jobs do not share it; removed at exit.
struct ScratchFile {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("orvendel-fuzz-" + std::to_string(::getpid()) + ".laser");
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

void writeFile(const std::filesystem::path &path, const std::uint8_t *data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    fuzzRequire(static_cast<bool>(out.flush()), "scratch file written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const ScratchFile scratch;
    writeFile(scratch.path, data, size);

    LaserProperty table[LASER_COUNT];
    std::memset(table, 0x5A, sizeof table); // a pattern no refused read may disturb
    LaserProperty untouched[LASER_COUNT];
    std::memcpy(untouched, table, sizeof table);
    std::string why;

    const bool accepted = readLaserFile(scratch.path.string(), table, why);

    fuzzRequire(accepted == (size == LASER_FILE_SIZE), "accepted exactly when 352 bytes long");
    if (!accepted) {
        fuzzRequire(std::memcmp(table, untouched, sizeof table) == 0, "refusal leaves the table");
        fuzzRequire(!why.empty(), "a refusal says why");
        return 0;
    }
    // Each record encodes back to the file's bytes: every field was taken in.
    unsigned char record[LASER_RECORD_SIZE];
    for (int i = 0; i < LASER_COUNT; ++i) {
        encodeLaserProperty(table[i], record);
        fuzzRequire(std::memcmp(record, data + i * LASER_RECORD_SIZE, LASER_RECORD_SIZE) == 0,
                    "an accepted record holds the file's bytes");
    }
    return 0;
}
