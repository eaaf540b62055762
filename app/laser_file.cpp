#include "app/laser_file.h"

#include "app/callbacks.h"
#include "app/core/cp1252.h"
#include "app/core/laser_checks.h"
#include "app/core/laser_file_forms.h"
#include "app/core/laser_json.h"
#include "app/core/storage_messages.h"
#include "app/laser_editor.h"
#include "app/load_folder.h"
#include "app/panel.h"
#include "app/panel_journal.h"
#include "app/preview.h"
#include "platform/save_dialog.h"
#include "platform/userint.h"

#include <cstring>
#include <vector>

std::string laserFilePath;

namespace {

// A JSON file is written only when it would load again: every record passes
// the checks that reading a JSON laser file applies.
FileSave saveJsonLaserFile(const std::string &path) {
    const std::vector<std::string> problems = laserTableProblems(LaserProperties);
    if (problems.empty())
        return saveDataFile(path, laserTableToJson(LaserProperties));
    FileSave refused;
    refused.why = msg::storage::kWhyJsonChecks;
    for (const std::string &p : problems)
        refused.why += "\n" + p;
    return refused;
}

// The save dialog starts where the table came from, offering its file's name.
struct SaveDefaults {
    std::string folder = msg::storage::kLaserDialogDirectory;
    std::string name;
};

SaveDefaults saveDefaults() {
    SaveDefaults d;
    const std::size_t slash = laserFilePath.rfind('/');
    if (laserFilePath.empty())
        return d;
    if (slash == std::string::npos) {
        d.folder = ".";
        d.name = laserFilePath;
    } else {
        d.folder = slash == 0 ? "/" : laserFilePath.substr(0, slash);
        d.name = laserFilePath.substr(slash + 1);
    }
    return d;
}

} // namespace

std::string laserDisplayName(const LaserProperty &record) {
    return cp1252ToUtf8(laserText(record.name));
}

void takeLaserTable(const LaserProperty (&table)[LASER_COUNT]) {
    std::memcpy(LaserProperties, table, sizeof LaserProperties);
    for (int i = 0; i < LASER_COUNT; ++i)
        ReplaceListItem(panelHandle, PANEL_LASER, i, laserDisplayName(LaserProperties[i]).c_str(),
                        i);
    controllerState = STATE_READY;
    refreshPreview();
}

void LoadLaserData(const char *path) {
    const std::string file = path ? path : "";
    LaserProperty table[LASER_COUNT] = {};
    std::string why;
    const LaserLoad result = loadLaserFileAnyForm(file, table, why);
    if (result != LaserLoad::Loaded) {
        std::string text = msg::storage::kLaserLoadText + file;
        // A file that cannot be opened keeps the long-standing text; a file
        // that was opened but refused also says why.
        if (result == LaserLoad::Refused)
            text += "\n" + why;
        reportLaserFile(file, JournalOutcome::Refused, why);
        MessagePopup(msg::storage::kLoadErrorTitle, text.c_str());
        return;
    }
    takeLaserTable(table);
    laserFilePath = file;
    rememberLaserFile(file);
    reportLaserFile(file, JournalOutcome::Loaded, "");
}

void SaveLaserData(const char *path) {
    const std::string file = path ? path : "";
    const FileSave saved =
        isJsonLaserPath(file) ? saveJsonLaserFile(file) : saveLaserFile(file, LaserProperties);
    if (!saved.saved) {
        const std::string text = msg::storage::kLaserSaveText + file + "\n" + saved.why;
        MessagePopup(msg::storage::kSaveErrorTitle, text.c_str());
        return;
    }
    laserFilePath = file;
}

void LSET_LOAD_CALLBACK(int, int, void *, int) {
    using namespace msg::storage;
    char path[FILE_SELECT_PATH_MAX] = {};
    // Restrict neither folder nor extension (0, 0); allow cancel and new folders (1, 1).
    SetFileSelectFallbackFolder(lastLaserFolder().c_str());
    if (FileSelectPopup(kLaserDialogDirectory, kLaserDialogPattern, kLaserDialogTypes,
                        kLaserDialogTitle, VAL_LOAD_BUTTON, 0, 0, 1, 1, path) != 0)
        LoadLaserData(path);
    else
        MessagePopup(kNoFileTitle, kNoFileText);
}

// Leaving the save dialog without a choice is the operator's answer: nothing
// is written and nothing is said.
void LSET_SAVE_CALLBACK(int, int, void *, int) {
    using namespace msg::storage;
    char path[FILE_SELECT_PATH_MAX] = {};
    const SaveDefaults d = saveDefaults();
    if (FileSavePopup(d.folder.c_str(), d.name.c_str(), kLaserDialogPattern, kLaserSaveDialogTitle,
                      path) != 0)
        SaveLaserData(path);
}

void LSET_EDIT_CALLBACK(int, int, void *, int) {
    LaserProperty table[LASER_COUNT];
    std::memcpy(table, LaserProperties, sizeof table);
    if (editLaserTable(table))
        takeLaserTable(table);
}
