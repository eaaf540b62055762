#include "app/laser_file.h"

#include "app/callbacks.h"
#include "app/core/laser_file_io.h"
#include "app/core/storage_messages.h"
#include "app/panel.h"
#include "app/preview.h"
#include "platform/userint.h"

void LoadLaserData(const char *path) {
    const std::string file = path ? path : "";
    std::string why;
    const LaserLoad result = loadLaserImage(file, LaserProperties, why);
    if (result != LaserLoad::Loaded) {
        std::string text = msg::storage::kLaserLoadText + file;
        // A file that cannot be opened keeps the long-standing text; a file
        // that was opened but refused also says why.
        if (result == LaserLoad::Refused)
            text += "\n" + why;
        MessagePopup(msg::storage::kLoadErrorTitle, text.c_str());
        return;
    }
    for (int i = 0; i < LASER_COUNT; ++i)
        ReplaceListItem(panelHandle, PANEL_LASER, i, laserText(LaserProperties[i].name).c_str(), i);
    controllerState = STATE_READY;
    refreshPreview();
}

void LSET_LOAD_CALLBACK(int, int, void *, int) {
    using namespace msg::storage;
    char path[FILE_SELECT_PATH_MAX] = {};
    // Restrict neither folder nor extension (0, 0); allow cancel and new folders (1, 1).
    if (FileSelectPopup(kLaserDialogDirectory, kLaserDialogPattern, kLaserDialogTypes,
                        kLaserDialogTitle, VAL_LOAD_BUTTON, 0, 0, 1, 1, path) != 0)
        LoadLaserData(path);
    else
        MessagePopup(kNoFileTitle, kNoFileText);
}

// The program makes no laser files and has no editor for them: these menu
// items do nothing.
void LSET_SAVE_CALLBACK(int, int, void *, int) {}
void LSET_EDIT_CALLBACK(int, int, void *, int) {}
