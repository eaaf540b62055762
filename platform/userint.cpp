// The run-time's start-up, panels, controls and event loop on Qt Widgets.
#include "platform/userint.h"

#include "platform/controls.h"
#include "platform/log_window.h"
#include "platform/panel_loader.h"
#include "platform/panel_registry.h"
#include "platform/posix/stdio_window.h"
#include "platform/tcp_events.h"
#include "platform/ui_messages.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// What InitCVIRTE made; QApplication keeps pointers into argc and argv for
// its whole life, so they live here beside it.
struct Runtime {
    std::vector<std::string> args;
    std::vector<char *> argv;
    int argc = 0;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<TcpEventPump> tcpEvents; // conversation events through the event loop
    bool exitHookSet = false;

    Runtime() = default;
    Runtime(const Runtime &) = delete;
    Runtime &operator=(const Runtime &) = delete;
    ~Runtime() {
        if (qtObjectsAbandoned())
            parkUntilExit(app.release());
    }
};

Runtime &runtime() {
    static Runtime r;
    return r;
}

void keepArguments(Runtime &rt, char *argv[]) {
    for (int i = 0; argv != nullptr && argv[i] != nullptr; ++i)
        rt.args.emplace_back(argv[i]);
    if (rt.args.empty())
        rt.args.emplace_back("orvendel");
    for (std::string &a : rt.args)
        rt.argv.push_back(a.data());
    rt.argv.push_back(nullptr);
    rt.argc = static_cast<int>(rt.args.size());
}

// Qt ends the process when it finds no display at all; tell why and fail
// the way callers expect instead.
bool displayAvailable() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// By now Qt may already have torn down state that destroying a shown widget
// needs (exit() from inside a callback, or static clean-up that began before
// this handler), so nothing is destroyed here: the objects are parked until
// the process ends. CloseCVIRTE before leaving main is the orderly way.
void closeAtExit() {
    resetStdioSink();
    abandonQtObjects();
}

bool haveWidgets() {
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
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
    if (QCoreApplication::instance() != nullptr)
        return haveWidgets() ? 1 : 0;
    if (!displayAvailable()) {
        std::fputs(uimsg::kNoDisplay, stderr);
        return 0;
    }
    Runtime &rt = runtime();
    keepArguments(rt, argv);
    rt.app = std::make_unique<QApplication>(rt.argc, rt.argv.data());
    // The panel, not the last window, decides when the program ends.
    QApplication::setQuitOnLastWindowClosed(false);
    rt.tcpEvents = std::make_unique<TcpEventPump>();
    installStdioWindow();
    if (!rt.exitHookSet) {
        // Registered after Qt's start-up and after the layer's own state
        // exists, so it runs before either is torn down.
        (void)runningLoop();
        rt.exitHookSet = std::atexit(closeAtExit) == 0;
    }
    return 1;
}

void CloseCVIRTE() {
    if (qtObjectsAbandoned() || insideCallback() || runningLoop() != nullptr)
        return;
    discardAllPanels();
    if (runtime().app) {
        removeStdioWindow();
        runtime().tcpEvents.reset();
        runtime().app.reset();
    }
}

int LoadPanel(int parentPanel, const char *fileName, int panelResourceId) {
    if (!haveWidgets())
        return UIE_NO_APPLICATION;
    if (parentPanel != 0) {
        std::fprintf(stderr, uimsg::kOnlyTopLevel, fileName);
        return UIE_BAD_HANDLE;
    }
    return loadPanelFile(fileName, panelResourceId);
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
    if (!haveWidgets())
        return UIE_NO_APPLICATION;
    QApplication::setQuitOnLastWindowClosed(false);
    QEventLoop loop;
    QEventLoop *outer = runningLoop();
    setRunningLoop(&loop);
    const int code = loop.exec();
    setRunningLoop(outer);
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
