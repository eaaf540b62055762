#include "app/slot_file.h"

#include "app/core/storage_messages.h"
#include "app/status_messages.h"
#include "app/tables.h"
#include "platform/posix/stdio_window.h"
#include "platform/userint.h"

#include <filesystem>
#include <string>
#include <system_error>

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

// The pop-up names the file as the program opens it; the Standard I/O window
// says where that is and why it could not be read.
void printWhere(const std::string &why) {
    std::error_code failed;
    const std::filesystem::path full = std::filesystem::absolute(SLOT_FILE_NAME, failed);
    const std::string where = failed ? std::string(SLOT_FILE_NAME) : full.string();
    StdioPrintf("%s\n", msg::status::slotFileNotRead(where, why).c_str());
}

} // namespace

void LoadScanData() {
    const SlotFileLoad r = readSlotFile(SLOT_FILE_NAME, LaserScans);
    keepFileRead = r.keepOriginal;
    if (r.status != SlotLoad::Read)
        printWhere(r.why);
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
