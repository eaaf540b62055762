// Panels, controls and the event loop of the run-time, on Qt Widgets.
#include "platform/userint.h"

#include "platform/controls.h"
#include "platform/panel_loader.h"
#include "platform/panel_registry.h"
#include "platform/runtime.h"
#include "platform/ui_messages.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

namespace {

QWidget *control(int panel, int number, int *error) {
    PanelRecord *p = findPanel(panel);
    if (p == nullptr) {
        *error = UIE_BAD_HANDLE;
        return nullptr;
    }
    const auto it = p->controls.find(number);
    if (it == p->controls.end() || it->second.isNull()) {
        *error = UIE_BAD_CONTROL;
        return nullptr;
    }
    return it->second.data();
}

template <typename Op> int onControl(int panel, int number, Op op) {
    int error = 0;
    QWidget *w = control(panel, number, &error);
    return w == nullptr ? error : op(w);
}

} // namespace

int LoadPanel(int parentPanel, const char *fileName, int panelResourceId) {
    Runtime *rt = runtime();
    if (rt == nullptr)
        return UIE_NO_APPLICATION;
    if (parentPanel != 0) {
        std::fprintf(stderr, msg::ui::kOnlyTopLevel, fileName);
        return UIE_BAD_HANDLE;
    }
    return loadPanelFile(rt->panels, fileName, panelResourceId);
}

// Timers start with the first display, so no tick comes before the panel is
// shown (a pop-up during start-up included).
int DisplayPanel(int panel) {
    PanelRecord *p = findPanel(panel);
    if (p == nullptr)
        return UIE_BAD_HANDLE;
    p->root->show();
    for (const PanelTimer &t : p->timers)
        if (t.timer && !t.timer->isActive())
            t.timer->start();
    return 0;
}

int RunUserInterface() {
    Runtime *rt = runtime();
    if (rt == nullptr)
        return UIE_NO_APPLICATION;
    // A signal that came before the loop (during a start-up pop-up) ends it
    // before it begins.
    if (rt->ending)
        return 0;
    QApplication::setQuitOnLastWindowClosed(false);
    QEventLoop loop;
    QEventLoop *outer = rt->panels.runningLoop();
    rt->panels.setRunningLoop(&loop);
    const int code = loop.exec();
    rt->panels.setRunningLoop(outer);
    // A panel discarded by one of its callbacks goes now, not in some later
    // loop such as a pop-up's that might be parented to it.
    if (outer == nullptr)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}

int QuitUserInterface(int returnCode) {
    quitRunningLoop(returnCode);
    return 0;
}

int DiscardPanel(int panel) {
    return takePanel(panel) ? 0 : UIE_BAD_HANDLE;
}

int GetCtrlVal(int panel, int number, int *value) {
    return onControl(panel, number, [value](QWidget *w) { return controlGetInt(w, value); });
}

int GetCtrlVal(int panel, int number, double *value) {
    return onControl(panel, number, [value](QWidget *w) { return controlGetDouble(w, value); });
}

int SetCtrlVal(int panel, int number, int value) {
    return onControl(panel, number, [value](QWidget *w) { return controlSetInt(w, value); });
}

int SetCtrlVal(int panel, int number, double value) {
    return onControl(panel, number, [value](QWidget *w) { return controlSetDouble(w, value); });
}

int SetCtrlAttribute(int panel, int number, int attribute, int value) {
    return onControl(panel, number,
                     [=](QWidget *w) { return controlSetAttribute(w, attribute, value); });
}

int GetCtrlAttribute(int panel, int number, int attribute, int *value) {
    return onControl(panel, number,
                     [=](QWidget *w) { return controlGetAttribute(w, attribute, value); });
}

int ReplaceListItem(int panel, int number, int index, const char *label, int value) {
    return onControl(panel, number,
                     [=](QWidget *w) { return controlReplaceListItem(w, index, label, value); });
}
