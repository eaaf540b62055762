// The panel side's run-time: one object holds everything that InitCVIRTE
// starts and CloseCVIRTE ends.
#pragma once

#include "platform/callback_table.h"
#include "platform/panel_registry.h"
#include "platform/popup_responder.h"

#include <memory>
#include <string>
#include <vector>

class LogWindow;
class QApplication;
class ShutdownSignals;
class TcpEventPump;

struct Runtime {
    // Makes its own QApplication when asked; otherwise it works with the
    // one its host made.
    Runtime(char *argv[], bool makeApplication);
    ~Runtime();
    Runtime(const Runtime &) = delete;
    Runtime &operator=(const Runtime &) = delete;

    // QApplication keeps pointers into argc and argv for its whole life, so
    // they live here beside it.
    std::vector<std::string> args;
    std::vector<char *> argv;
    int argc = 0;
    // Declared first: it outlives every widget below.
    std::unique_ptr<QApplication> ownApplication;

    CallbackTable callbacks;
    PopupResponder popupResponder;
    PanelRegistry panels;
    // Made on first use: most runs print nothing, and the panel shows sooner.
    std::unique_ptr<LogWindow> stdioWindow;
    bool stdioInstalled = false;             // StdioPrintf goes to the window
    std::unique_ptr<TcpEventPump> tcpEvents; // conversation events through the event loop
    std::unique_ptr<ShutdownSignals> shutdownSignals;
    std::string fileSelectFallback; // a file dialog's folder when its default is not here

    int openCount = 1;   // InitCVIRTE calls not yet matched by CloseCVIRTE
    bool ending = false; // a termination signal asked the program to end
};

// The run-time object between InitCVIRTE and CloseCVIRTE, else nullptr.
Runtime *runtime();
Runtime &startRuntime(char *argv[], bool makeApplication);
// Ends the object in order: signal watch, panels, standard I/O window,
// conversation events, and the QApplication it made last.
void endRuntime();
