// The data-file readers on arbitrary file contents: the input is written to a
// temporary file and read back as a laser file and as a slot file.
//
// Laser file: only a file of exactly one laser image is accepted; then the
// table holds its four records, and otherwise the table is left untouched.
// Slot file: the image taken is the file itself up to 640 bytes, the earlier
// program's text-mode image undone (which, done again, gives the file back),
// or the first 640 bytes of a longer file, which the first save keeps.
#include "app/core/laser_file_io.h"
#include "app/core/records.h"
#include "app/core/slot_file_io.h"
#include "fuzz/fuzz_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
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

void checkLaserFile(const std::string &path, const std::uint8_t *data, std::size_t size) {
    LaserProperty table[LASER_COUNT];
    std::memset(table, 0x5A, sizeof table); // a pattern no refused read may disturb
    LaserProperty untouched[LASER_COUNT];
    std::memcpy(untouched, table, sizeof table);
    std::string why;

    const bool accepted = readLaserFile(path, table, why);

    fuzzRequire(accepted == (size == LASER_FILE_SIZE), "accepted exactly when 352 bytes long");
    if (!accepted) {
        fuzzRequire(std::memcmp(table, untouched, sizeof table) == 0, "refusal leaves the table");
        fuzzRequire(!why.empty(), "a refusal says why");
        return;
    }
    // Each record encodes back to the file's bytes: every field was taken in.
    unsigned char record[LASER_RECORD_SIZE];
    for (int i = 0; i < LASER_COUNT; ++i) {
        encodeLaserProperty(table[i], record);
        fuzzRequire(std::memcmp(record, data + i * LASER_RECORD_SIZE, LASER_RECORD_SIZE) == 0,
                    "an accepted record holds the file's bytes");
    }
}

// Each 0x0A written as 0x0D 0x0A, as the earlier program's text mode did.
std::string toTextMode(std::string_view image) {
    std::string out;
    for (char c : image) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

void checkSlotFile(const std::string &path, std::string_view file) {
    const SlotImage image = slotImageOf(file);
    fuzzRequire(image.bytes.size() <= SCAN_FILE_SIZE, "an image is at most one table");
    if (image.textMode) {
        fuzzRequire(image.bytes.size() == SCAN_FILE_SIZE, "a text-mode image is one table");
        fuzzRequire(toTextMode(image.bytes) == file, "a text-mode image gives the file back");
    } else if (image.cut) {
        fuzzRequire(file.size() > SCAN_FILE_SIZE && image.bytes == file.substr(0, SCAN_FILE_SIZE),
                    "a longer file gives its first 640 bytes");
    } else {
        fuzzRequire(file.size() <= SCAN_FILE_SIZE && image.bytes == file,
                    "a file up to 640 bytes is its own image");
    }

    SlotTable table = {};
    const SlotFileLoad load = readSlotFile(path, table);
    const std::size_t whole = std::min<std::size_t>(image.bytes.size() / SCAN_RECORD_SIZE, 20);
    fuzzRequire(load.filled == whole, "every whole record of the image is taken");
    fuzzRequire((load.status == SlotLoad::Read) == (whole == 20), "read whole or reported short");
    // A text-mode reading is a guess: the original is kept as well.
    fuzzRequire(load.keepOriginal == (image.cut || whole < 20 || image.textMode),
                "a file the save would lose bytes of, or read as text, is kept");
    fuzzRequire(slotFileImage(table).compare(0, whole * SCAN_RECORD_SIZE, image.bytes, 0,
                                             whole * SCAN_RECORD_SIZE) == 0,
                "the table holds the image's records");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const ScratchFile scratch;
    writeFile(scratch.path, data, size);
    checkLaserFile(scratch.path.string(), data, size);
    // The slot reader takes at most one byte past the largest text-mode image.
    const std::size_t readable = std::min<std::size_t>(size, 2 * SCAN_FILE_SIZE + 1);
    checkSlotFile(scratch.path.string(),
                  std::string_view(reinterpret_cast<const char *>(data), readable));
    return 0;
}
