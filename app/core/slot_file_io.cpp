#include "app/core/slot_file_io.h"

#include "app/core/records.h"
#include "app/core/storage_messages.h"
#include "app/core/stored_file.h"

#include <algorithm>

namespace {

constexpr std::size_t SLOT_RECORDS = static_cast<std::size_t>(LASER_COUNT) * SLOT_COUNT;
// A text-mode image is at most twice the table's size (every byte a 0x0A).
constexpr std::size_t TEXT_IMAGE_MAX = 2 * SCAN_FILE_SIZE;
// One byte past the largest text-mode image: a file that long is no image.
constexpr std::size_t SLOT_READ_LIMIT = TEXT_IMAGE_MAX + 1;

// True when every 0x0A follows a 0x0D and the pairs, undone, leave one table.
bool isTextImage(std::string_view bytes) {
    std::size_t lineEnds = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n')
            continue;
        if (i == 0 || bytes[i - 1] != '\r')
            return false;
        ++lineEnds;
    }
    return bytes.size() - lineEnds == SCAN_FILE_SIZE;
}

// Each 0x0D 0x0A pair becomes 0x0A.
std::string fromTextMode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            out.push_back(bytes[i]);
    return out;
}

// Fills the table with as many whole records as the image holds.
std::size_t fillTable(const std::string &image, SlotTable &table) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(image.data());
    const std::size_t whole = std::min(image.size() / SCAN_RECORD_SIZE, SLOT_RECORDS);
    for (std::size_t r = 0; r < whole; ++r)
        decodeScanSlot(bytes + r * SCAN_RECORD_SIZE, table[r / SLOT_COUNT][r % SLOT_COUNT]);
    return whole;
}

SlotFileLoad notRead(SlotLoad status, std::string why, bool keepOriginal) {
    SlotFileLoad r;
    r.status = status;
    r.why = std::move(why);
    r.keepOriginal = keepOriginal;
    return r;
}

// A file that is there but could not be read is kept by the first save; a
// folder, pipe or device is never replaced, so there is nothing to keep.
SlotFileLoad unreadable(const StoredFileRead &file) {
    switch (file.status) {
    case StoredFileStatus::Missing:
        return notRead(SlotLoad::Missing, file.why, false);
    case StoredFileStatus::CannotOpen:
        return notRead(SlotLoad::CannotOpen, file.why, true);
    case StoredFileStatus::Folder:
    case StoredFileStatus::NotRegular:
        return notRead(SlotLoad::Refused, file.why, false);
    case StoredFileStatus::ReadFailed:
    case StoredFileStatus::Read:
        break;
    }
    return notRead(SlotLoad::ReadFailed, file.why, true);
}

} // namespace

SlotImage slotImageOf(std::string_view fileBytes) {
    SlotImage image;
    if (fileBytes.size() <= SCAN_FILE_SIZE) {
        image.bytes = fileBytes;
    } else if (isTextImage(fileBytes)) {
        image.bytes = fromTextMode(fileBytes);
        image.textMode = true;
    } else {
        image.bytes = fileBytes.substr(0, SCAN_FILE_SIZE);
        image.cut = true;
    }
    return image;
}

SlotFileLoad readSlotFile(const std::string &path, SlotTable &table) {
    const StoredFileRead file = readStoredFile(path, SLOT_READ_LIMIT);
    if (file.status != StoredFileStatus::Read)
        return unreadable(file);
    const SlotImage image = slotImageOf(file.bytes);
    SlotFileLoad r;
    r.filled = fillTable(image.bytes, table);
    // A cut file loses its bytes past the table at the first save, a short
    // one whatever its partial record held, and a text-mode image is only
    // read as one by a guess: all are kept first.
    r.keepOriginal = image.cut || image.textMode || r.filled < SLOT_RECORDS;
    if (r.filled < SLOT_RECORDS) {
        r.status = SlotLoad::Short;
        r.why = msg::storage::whySlotShort(image.bytes.size(), SCAN_FILE_SIZE, r.filled);
    } else {
        r.status = SlotLoad::Read;
    }
    return r;
}

std::string slotFileImage(const SlotTable &table) {
    std::string image(SCAN_FILE_SIZE, '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(image.data());
    for (std::size_t r = 0; r < SLOT_RECORDS; ++r)
        encodeScanSlot(table[r / SLOT_COUNT][r % SLOT_COUNT], bytes + r * SCAN_RECORD_SIZE);
    return image;
}

FileSave writeSlotFile(const std::string &path, const SlotTable &table,
                       const std::string &keepOriginalAs) {
    return saveDataFile(path, slotFileImage(table), keepOriginalAs);
}
