// The run-time's start-up, panels, controls and event loop on Qt Widgets.
#include "platform/userint.h"

#include "platform/controls.h"
#include "platform/display_probe.h"
#include "platform/log_window.h"
#include "platform/panel_loader.h"
#include "platform/panel_registry.h"
#include "platform/runtime.h"
#include "platform/shutdown_signals.h"
#include "platform/tcp_events.h"
#include "platform/ui_messages.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

bool haveWidgets() {
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// How long the display probe waits for an answer from the X server.
constexpr int kDisplayProbeMs = 1000;

// Qt ends the process when it finds no display, or cannot reach the one
// named; tell why in one line and fail the way callers expect instead.
bool displayUsable() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray x11 = qgetenv("DISPLAY");
    if (platform.isEmpty() && x11.isEmpty() && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs(msg::ui::kNoDisplay, stderr);
        return false;
    }
    const bool onX11 = platform.isEmpty() || platform.startsWith("xcb");
    if (!onX11 || x11.isEmpty())
        return true;
    const DisplayProbe probe = probeXDisplay(x11.toStdString(), kDisplayProbeMs);
    if (probe.reach != DisplayReach::Unreachable)
        return true;
    std::fprintf(stderr, msg::ui::kDisplayUnreachable, x11.constData(), probe.why.c_str());
    return false;
}

// Closes the open modal windows, innermost first. Bounded: a window that
// refuses to close is not waited for.
void closeModalWindows() {
    constexpr int kMaxModalDepth = 32;
    for (int i = 0; i < kMaxModalDepth; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

// A termination signal ends the program as the Exit button does: the open
// pop-up first, then the event loop; main's shut-down then runs as usual.
void endOnSignal() {
    Runtime *rt = runtime();
    if (rt == nullptr)
        return;
    rt->ending = true;
    closeModalWindows();
    quitRunningLoop(0);
}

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

int InitCVIRTE(int, char *argv[], int) {
    if (Runtime *rt = runtime()) {
        ++rt->openCount;
        return 1;
    }
    if (QCoreApplication::instance() != nullptr) {
        // A host made the application: it keeps its own sink and signals.
        if (!haveWidgets())
            return 0;
        startRuntime(argv, false);
        return 1;
    }
    if (!displayUsable())
        return 0;
    Runtime &rt = startRuntime(argv, true);
    // The panel, not the last window, decides when the program ends.
    QApplication::setQuitOnLastWindowClosed(false);
    rt.tcpEvents = std::make_unique<TcpEventPump>();
    installStdioWindow();
    rt.shutdownSignals = std::make_unique<ShutdownSignals>(endOnSignal);
    return 1;
}

void CloseCVIRTE() {
    Runtime *rt = runtime();
    if (rt == nullptr || insideCallback() || runningLoop() != nullptr)
        return;
    if (--rt->openCount == 0)
        endRuntime();
}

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
