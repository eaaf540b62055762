#include "app/slot_file.h"

#include "app/core/storage_messages.h"
#include "app/tables.h"
#include "platform/posix/stdio_window.h"
#include "platform/userint.h"

#include <string>

namespace {

// Set by a load that could not take the whole file (short, cut, unreadable):
// the next save keeps that file as the backup before replacing it.
bool keepFileRead = false;

void showError(const char *title, const char *text, const std::string &why) {
    std::string shown = std::string(text) + SLOT_FILE_NAME;
    if (!why.empty())
        shown += "\n" + why;
    MessagePopup(title, shown.c_str());
}

} // namespace

void LoadScanData() {
    const SlotFileLoad r = readSlotFile(SLOT_FILE_NAME, LaserScans);
    keepFileRead = r.keepOriginal;
    switch (r.status) {
    case SlotLoad::Read:
        return;
    case SlotLoad::Missing:
    case SlotLoad::CannotOpen:
        // The long-standing pop-up of a file that cannot be opened.
        showError(msg::storage::kLoadErrorTitle, msg::storage::kSlotLoadText, {});
        return;
    case SlotLoad::Short:
    case SlotLoad::Refused:
    case SlotLoad::ReadFailed:
        showError(msg::storage::kLoadErrorTitle, msg::storage::kSlotLoadText, r.why);
        return;
    }
}

void SaveScanData() {
    const FileSave s =
        writeSlotFile(SLOT_FILE_NAME, LaserScans, keepFileRead ? SLOT_BACKUP_NAME : std::string());
    if (s.saved) {
        // Only the first save after the load keeps the file, so this is said once.
        if (!s.notKept.empty())
            StdioPrintf("%s",
                        msg::storage::slotSavedWithoutCopy(SLOT_FILE_NAME, s.notKept).c_str());
        keepFileRead = false;
        return;
    }
    showError(msg::storage::kSaveErrorTitle, msg::storage::kSlotSaveText, s.why);
}
