#include "app/leave_prompt.h"

#include "app/laser_file.h"
#include "app/panel.h"
#include "app/window_messages.h"
#include "app/window_title.h"
#include "platform/panel_access.h"
#include "platform/userint.h"

#include <QEvent>
#include <QWidget>

namespace {

enum Choice { kChoiceSave = 1, kChoiceDiscard = 2 };

// Installed after the run-time's own watcher, so it sees the close first and
// can keep it from ending the event loop.
class CloseQuestion : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::Close || mayLeave())
            return false;
        event->ignore();
        return true;
    }
};

} // namespace

bool mayLeave() {
    if (!laserTableEdited())
        return true;
    using namespace msg::window;
    switch (
        ChoicePopup(kLeaveTitle, leaveQuestion(laserFilePath).c_str(), kSave, kDiscard, kCancel)) {
    case kChoiceSave:
        return saveLaserTableFromDialog();
    case kChoiceDiscard:
        return true;
    case 0: // nobody can answer (a termination signal): leave as before
        return true;
    default:
        return false;
    }
}

void askBeforeClosingPanel() {
    if (QWidget *window = panelWidget(panelHandle))
        window->installEventFilter(new CloseQuestion(window));
}
