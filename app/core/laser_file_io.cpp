#include "app/core/laser_file_io.h"

#include "app/core/records.h"
#include "app/core/storage_messages.h"
#include "app/core/stored_file.h"

#include <algorithm>
#include <iterator>

namespace {

// One byte more than a laser file, so that a longer file shows as longer.
constexpr std::size_t LASER_READ_LIMIT = LASER_FILE_SIZE + 1;

std::string sizeFault(const StoredFileRead &r) {
    const std::size_t held = r.bytes.size();
    if (held <= LASER_FILE_SIZE)
        return msg::storage::whyLaserSize(held, LASER_FILE_SIZE);
    if (r.sizeOnDisk > LASER_FILE_SIZE)
        return msg::storage::whyLaserSize(r.sizeOnDisk, LASER_FILE_SIZE);
    return msg::storage::whyLaserGrown(LASER_FILE_SIZE);
}

} // namespace

// Decodes into a scratch table first: the caller's table takes either all
// four records of one file or nothing.
LaserLoad loadLaserImage(const std::string &path, LaserProperty (&table)[LASER_COUNT],
                         std::string &why) {
    const StoredFileRead r = readStoredFile(path, LASER_READ_LIMIT);
    if (r.status != StoredFileStatus::Read) {
        why = r.why;
        const bool plain =
            r.status == StoredFileStatus::Missing || r.status == StoredFileStatus::CannotOpen;
        return plain ? LaserLoad::CannotOpen : LaserLoad::Refused;
    }
    if (r.bytes.size() != LASER_FILE_SIZE) {
        why = sizeFault(r);
        return LaserLoad::Refused;
    }
    LaserProperty scratch[LASER_COUNT] = {};
    const auto *bytes = reinterpret_cast<const unsigned char *>(r.bytes.data());
    decodeLaserFile(bytes, scratch);
    std::copy(std::begin(scratch), std::end(scratch), std::begin(table));
    return LaserLoad::Loaded;
}

bool readLaserFile(const std::string &path, LaserProperty (&table)[LASER_COUNT], std::string &why) {
    return loadLaserImage(path, table, why) == LaserLoad::Loaded;
}
