#include "app/laser_file.h"

#include "app/callbacks.h"
#include "app/panel.h"
#include "app/records.h"
#include "app/storage_messages.h"
#include "app/stored_file.h"
#include "platform/userint.h"

#include <QFile>
#include <algorithm>
#include <iterator>

namespace {

enum class LaserLoad { Loaded, CannotOpen, Refused };

// One byte more than a laser file, so that a longer file shows as longer.
constexpr std::size_t LASER_READ_LIMIT = LASER_FILE_SIZE + 1;

std::string sizeFault(const StoredFileRead &r) {
    const auto held = static_cast<std::size_t>(r.bytes.size());
    if (held <= LASER_FILE_SIZE)
        return storage_text::whyLaserSize(held, LASER_FILE_SIZE);
    if (r.sizeOnDisk > LASER_FILE_SIZE)
        return storage_text::whyLaserSize(r.sizeOnDisk, LASER_FILE_SIZE);
    return storage_text::whyLaserGrown(LASER_FILE_SIZE);
}

// Decodes into a scratch table first: the caller's table takes either all
// four records of one file or nothing.
LaserLoad loadLaserImage(const std::string &path, LaserProperty (&table)[LASER_COUNT],
                         std::string &why) {
    const StoredFileRead r = readStoredFile(QFile::decodeName(path.c_str()), LASER_READ_LIMIT);
    if (r.status != StoredFileStatus::Read) {
        why = r.why;
        const bool plain =
            r.status == StoredFileStatus::Missing || r.status == StoredFileStatus::CannotOpen;
        return plain ? LaserLoad::CannotOpen : LaserLoad::Refused;
    }
    if (static_cast<std::size_t>(r.bytes.size()) != LASER_FILE_SIZE) {
        why = sizeFault(r);
        return LaserLoad::Refused;
    }
    LaserProperty scratch[LASER_COUNT] = {};
    const auto *bytes = reinterpret_cast<const unsigned char *>(r.bytes.constData());
    decodeLaserFile(bytes, scratch);
    std::copy(std::begin(scratch), std::end(scratch), std::begin(table));
    return LaserLoad::Loaded;
}

} // namespace

bool readLaserFile(const std::string &path, LaserProperty (&table)[LASER_COUNT], std::string &why) {
    return loadLaserImage(path, table, why) == LaserLoad::Loaded;
}

void LoadLaserData(const char *path) {
    const std::string file = path ? path : "";
    std::string why;
    const LaserLoad result = loadLaserImage(file, LaserProperties, why);
    if (result != LaserLoad::Loaded) {
        std::string text = storage_text::LASER_LOAD_TEXT + file;
        // A file that cannot be opened keeps the long-standing text; a file
        // that was opened but refused also says why.
        if (result == LaserLoad::Refused)
            text += "\n" + why;
        MessagePopup(storage_text::LOAD_ERROR_TITLE, text.c_str());
        return;
    }
    for (int i = 0; i < LASER_COUNT; ++i)
        ReplaceListItem(panelHandle, PANEL_LASER, i, laserText(LaserProperties[i].name).c_str(), i);
    controllerState = STATE_READY;
}

void LSET_LOAD_CALLBACK(int, int, void *, int) {
    using namespace storage_text;
    char path[FILE_SELECT_PATH_MAX] = {};
    // Restrict neither folder nor extension (0, 0); allow cancel and new folders (1, 1).
    if (FileSelectPopup(LASER_DIALOG_DIRECTORY, LASER_DIALOG_PATTERN, LASER_DIALOG_TYPES,
                        LASER_DIALOG_TITLE, VAL_LOAD_BUTTON, 0, 0, 1, 1, path) != 0)
        LoadLaserData(path);
    else
        MessagePopup(NO_FILE_TITLE, NO_FILE_TEXT);
}

// The program makes no laser files and has no editor for them: these menu
// items do nothing.
void LSET_SAVE_CALLBACK(int, int, void *, int) {}
void LSET_EDIT_CALLBACK(int, int, void *, int) {}
