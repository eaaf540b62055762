#include "app/laser_file.h"

#include "app/callbacks.h"
#include "app/core/laser_file_io.h"
#include "app/core/storage_messages.h"
#include "app/panel.h"
#include "platform/userint.h"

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
