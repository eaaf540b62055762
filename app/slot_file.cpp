#include "app/slot_file.h"

#include "app/core/records.h"
#include "app/core/storage_messages.h"
#include "app/core/stored_file.h"
#include "app/tables.h"
#include "platform/userint.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <string>

namespace {

constexpr std::size_t SLOT_RECORDS = static_cast<std::size_t>(LASER_COUNT) * SLOT_COUNT;
// The earlier Windows program wrote the table in text mode, every 0x0A as
// 0x0D 0x0A, so its files are at most twice the table's size.
constexpr std::size_t TEXT_IMAGE_MAX = 2 * SCAN_FILE_SIZE;
// One byte past the largest text-mode image: a file that long is no image.
constexpr std::size_t SLOT_READ_LIMIT = TEXT_IMAGE_MAX + 1;

// Set when the file read at start was damaged (short or unreadable): the
// next save keeps it as the backup before replacing it.
bool keepDamagedFile = false;

// Undoes the text-mode line ends: each 0x0D 0x0A pair becomes 0x0A.
QByteArray fromTextMode(const QByteArray &bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue; // the 0x0A that follows is kept
        out.append(bytes[i]);
    }
    return out;
}

// The table image in a file's bytes: a longer file is a text-mode image
// when undoing its line ends gives exactly one table, else it is cut to
// the table's size.
QByteArray tableImage(const QByteArray &bytes) {
    const auto size = static_cast<std::size_t>(bytes.size());
    if (size > SCAN_FILE_SIZE && size <= TEXT_IMAGE_MAX) {
        QByteArray undone = fromTextMode(bytes);
        if (static_cast<std::size_t>(undone.size()) == SCAN_FILE_SIZE)
            return undone;
    }
    return bytes.left(static_cast<qsizetype>(SCAN_FILE_SIZE));
}

// Fills the table with as many whole records as the image holds.
std::size_t fillTable(const QByteArray &image) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(image.constData());
    const std::size_t whole =
        std::min(static_cast<std::size_t>(image.size()) / SCAN_RECORD_SIZE, SLOT_RECORDS);
    for (std::size_t r = 0; r < whole; ++r)
        decodeScanSlot(bytes + r * SCAN_RECORD_SIZE, LaserScans[r / SLOT_COUNT][r % SLOT_COUNT]);
    return whole;
}

void showLoadError(const std::string &why) {
    std::string text = std::string(storage_text::SLOT_LOAD_TEXT) + SLOT_FILE_NAME;
    if (!why.empty())
        text += "\n" + why;
    MessagePopup(storage_text::LOAD_ERROR_TITLE, text.c_str());
}

enum class Backup { Failed, None, Copied, MovedAside };

// Keeps the damaged file as the backup; an older backup gives way. A plain
// file is renamed, which needs no read permission; through a symbolic link
// the linked file is copied, since the save replaces the linked file itself.
Backup keepBackup() {
    const QFileInfo info(SLOT_FILE_NAME);
    if (!info.isFile())
        return Backup::None; // gone since start, or no longer a file: nothing to keep
    if (QFileInfo::exists(SLOT_BACKUP_NAME) && !QFile::remove(SLOT_BACKUP_NAME))
        return Backup::Failed;
    if (info.isSymLink())
        return QFile::copy(SLOT_FILE_NAME, SLOT_BACKUP_NAME) ? Backup::Copied : Backup::Failed;
    return QFile::rename(SLOT_FILE_NAME, SLOT_BACKUP_NAME) ? Backup::MovedAside : Backup::Failed;
}

// Writes the image to a temporary file beside the slot file and renames it
// over the slot file once it is flushed; the old file is never emptied first.
bool writeTableImage(const QByteArray &image) {
    QSaveFile file(SLOT_FILE_NAME);
    // Unbuffered: a buffered QSaveFile whose flush fails still commits, and
    // would put an empty file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // The new file takes the old one's permissions; the owner must be able to
    // read it back at the next start, even if the old file was unreadable.
    file.setPermissions(file.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(image) != image.size() || !file.flush() || file.error() != QFileDevice::NoError)
        return false; // the destructor discards the temporary file
    const Backup backup = keepDamagedFile ? keepBackup() : Backup::None;
    if (backup == Backup::Failed)
        return false; // a damaged file is never replaced without its copy
    if (!file.commit()) {
        if (backup == Backup::MovedAside)
            QFile::rename(SLOT_BACKUP_NAME, SLOT_FILE_NAME);
        return false;
    }
    keepDamagedFile = false;
    return true;
}

} // namespace

void LoadScanData() {
    keepDamagedFile = false;
    const StoredFileRead r = readStoredFile(SLOT_FILE_NAME, SLOT_READ_LIMIT);
    switch (r.status) {
    case StoredFileStatus::Read:
        break;
    case StoredFileStatus::Missing:
        showLoadError({}); // the long-standing pop-up of a file that cannot be opened
        return;
    case StoredFileStatus::CannotOpen:
        keepDamagedFile = true;
        showLoadError({});
        return;
    case StoredFileStatus::ReadFailed:
        keepDamagedFile = true;
        showLoadError(r.why);
        return;
    case StoredFileStatus::Folder:
    case StoredFileStatus::NotRegular:
        showLoadError(r.why);
        return;
    }
    const QByteArray image = tableImage(r.bytes);
    const std::size_t filled = fillTable(image);
    if (filled < SLOT_RECORDS) {
        keepDamagedFile = true;
        showLoadError(storage_text::whySlotShort(static_cast<std::size_t>(image.size()),
                                                 SCAN_FILE_SIZE, filled));
    }
}

void SaveScanData() {
    QByteArray image(static_cast<qsizetype>(SCAN_FILE_SIZE), '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(image.data());
    for (std::size_t r = 0; r < SLOT_RECORDS; ++r)
        encodeScanSlot(LaserScans[r / SLOT_COUNT][r % SLOT_COUNT], bytes + r * SCAN_RECORD_SIZE);
    if (writeTableImage(image))
        return;
    const std::string text = std::string(storage_text::SLOT_SAVE_TEXT) + SLOT_FILE_NAME;
    MessagePopup(storage_text::SAVE_ERROR_TITLE, text.c_str());
}
