/*
 * Chooses the window that pop-ups open over and copies chosen paths into C buffers.
 */
#include "platform/dialog_support.h"

#include "platform/userint.h"

#include <QApplication>
#include <QWidget>
#include <cstring>

QWidget *dialogParent() {
    QWidget *w = QApplication::activeWindow();
    return w != nullptr && w->isVisible() ? w : nullptr;
}

int deliverPath(const std::string &path, char pathName[]) {
    // The terminating zero needs a byte too, so FILE_SELECT_PATH_MAX - 1 characters is the longest
    // path.
    if (path.empty() || path.size() >= static_cast<std::size_t>(FILE_SELECT_PATH_MAX))
        return 0;
    std::memcpy(pathName, path.c_str(), path.size() + 1);
    return 1;
}
