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
#include "app/panel_looks.h"
#include "app/preview.h"
#include "app/ram_record.h"
#include "app/window_messages.h"
#include "app/window_title.h"
#include "platform/save_dialog.h"
#include "platform/userint.h"

#include <cctype>
#include <cstring>
#include <fstream>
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

// The JSON form, offered by the Load dialog beside the 352-byte "*.laser".
constexpr char kJsonLaserPattern[] = "*.json";

enum class FileForm { None, Image, Json };

// What a file that is there holds, by its first bytes: a JSON laser file
// starts with "{" (after blanks), anything else is taken as the image.
FileForm formOnDisk(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return FileForm::None;
    char head[64] = {};
    in.read(head, sizeof head);
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
        if (std::isspace(static_cast<unsigned char>(head[i])))
            continue;
        return head[i] == '{' ? FileForm::Json : FileForm::Image;
    }
    return FileForm::Image;
}

// Saving over a laser file of the other form is asked first: a lab tool that
// reads the file there would no longer read it.
bool replacesOtherForm(const std::string &path) {
    const FileForm there = formOnDisk(path);
    if (there == FileForm::None)
        return true;
    const bool writesJson = isJsonLaserPath(path);
    if ((there == FileForm::Json) == writesJson)
        return true;
    const std::string question = msg::window::otherFormQuestion(path, writesJson);
    return ConfirmPopup(msg::window::kOtherFormTitle, question.c_str()) != 0;
}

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
    // Other controllers, maybe: what was RAM loaded before is not known here.
    forgetRamLoad(-1);
    refreshPreview();
    showActionLooks();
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
    setLaserTableEdited(false);
    rememberLaserFile(file);
    reportLaserFile(file, JournalOutcome::Loaded, "");
}

bool SaveLaserData(const char *path) {
    const std::string file = path ? path : "";
    const FileSave saved =
        isJsonLaserPath(file) ? saveJsonLaserFile(file) : saveLaserFile(file, LaserProperties);
    if (!saved.saved) {
        const std::string text = msg::storage::kLaserSaveText + file + "\n" + saved.why;
        MessagePopup(msg::storage::kSaveErrorTitle, text.c_str());
        return false;
    }
    laserFilePath = file;
    setLaserTableEdited(false);
    return true;
}

void LSET_LOAD_CALLBACK(int, int, void *, int) {
    using namespace msg::storage;
    char path[FILE_SELECT_PATH_MAX] = {};
    // Restrict neither folder nor extension (0, 0); allow cancel and new folders (1, 1).
    SetFileSelectFallbackFolder(lastLaserFolder().c_str());
    SetFileSelectExtraTypes(kJsonLaserPattern);
    const int chosen =
        FileSelectPopup(kLaserDialogDirectory, kLaserDialogPattern, kLaserDialogTypes,
                        kLaserDialogTitle, VAL_LOAD_BUTTON, 0, 0, 1, 1, path);
    SetFileSelectExtraTypes("");
    if (chosen != 0)
        LoadLaserData(path);
    else
        MessagePopup(kNoFileTitle, kNoFileText);
}

// Leaving the save dialog without a choice is the operator's answer: nothing
// is written and nothing is said.
bool saveLaserTableFromDialog() {
    using namespace msg::storage;
    char path[FILE_SELECT_PATH_MAX] = {};
    const SaveDefaults d = saveDefaults();
    if (FileSavePopup(d.folder.c_str(), d.name.c_str(), kLaserDialogPattern, kLaserSaveDialogTitle,
                      path) == 0)
        return false;
    if (!replacesOtherForm(path))
        return false;
    return SaveLaserData(path);
}

void LSET_SAVE_CALLBACK(int, int, void *, int) {
    saveLaserTableFromDialog();
}

void LSET_EDIT_CALLBACK(int, int, void *, int) {
    LaserProperty table[LASER_COUNT];
    std::memcpy(table, LaserProperties, sizeof table);
    if (!editLaserTable(table))
        return;
    // OK without a change leaves the table as its file has it.
    const bool changed = std::memcmp(table, LaserProperties, sizeof table) != 0;
    takeLaserTable(table);
    if (changed)
        setLaserTableEdited(true);
}
