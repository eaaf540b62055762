// Start and end of the run-time: the display check, the QApplication, the
// standard I/O window, the conversation events and the termination signals.
#include "platform/display_probe.h"
#include "platform/log_window.h"
#include "platform/runtime.h"
#include "platform/shutdown_signals.h"
#include "platform/tcp_events.h"
#include "platform/ui_messages.h"
#include "platform/userint.h"

#include <QApplication>
#include <QDialog>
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
bool displayUsable(char *argv[]) {
    const DisplaySetting setting = displaySettingOf(argv);
    const DisplayCheck check = checkDisplay(setting, kDisplayProbeMs);
    switch (check.verdict) {
    case DisplayVerdict::Usable:
        return true;
    case DisplayVerdict::NoDisplay:
        std::fputs(msg::ui::kNoDisplay, stderr);
        return false;
    case DisplayVerdict::Unreachable:
        break;
    }
    std::fprintf(stderr, msg::ui::kDisplayUnreachable, setting.x11Display.c_str(),
                 check.why.c_str());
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
    if (!displayUsable(argv))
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
