/*
 * Builds the panel window's title from laserFilePath, the edited flag held here and the panel
 * file's own title. Setting the flag redraws the title at once, while a changed laserFilePath
 * shows at the next showWindowTitle call.
 */
#include "app/window_title.h"

#include "app/laser_file.h"
#include "app/panel.h"
#include "app/window_messages.h"
#include "platform/panel_access.h"

#include <QVariant>
#include <QWidget>

namespace {

bool tableEdited = false;

// The panel file's own title, kept on the window the first time it is
// changed, so that each later title is built from it.
constexpr char kPanelTitleProperty[] = "panelFileTitle";

QString panelFileTitle(QWidget *window) {
    // Reading the current title on a later call would stack a second file name in front of the
    // first.
    const QVariant kept = window->property(kPanelTitleProperty);
    if (kept.isValid())
        return kept.toString();
    window->setProperty(kPanelTitleProperty, window->windowTitle());
    return window->windowTitle();
}

} // namespace

std::string laserTitlePart(const std::string &laserFile, bool edited) {
    // "/data/demo.laser" with edits gives "demo.laser*"; a path without a slash is used whole.
    const std::size_t slash = laserFile.rfind('/');
    std::string part = laserFile.empty()            ? std::string(msg::window::kNoLaserFile)
                       : slash == std::string::npos ? laserFile
                                                    : laserFile.substr(slash + 1);
    if (edited)
        part += msg::window::kEditedMark;
    return part;
}

bool laserTableEdited() {
    return tableEdited;
}

void setLaserTableEdited(bool edited) {
    tableEdited = edited;
    showWindowTitle();
}

void showWindowTitle() {
    QWidget *window = panelWidget(panelHandle);
    if (window == nullptr)
        return;
    const QString base = panelFileTitle(window);
    // Edits without a file still get a prefix, "no laser file*"; only an unedited table without
    // one shows the bare title.
    if (laserFilePath.empty() && !tableEdited) {
        window->setWindowTitle(base);
        return;
    }
    window->setWindowTitle(QString::fromStdString(laserTitlePart(laserFilePath, tableEdited)) +
                           QString::fromUtf8(msg::window::kTitleSeparator) + base);
}
