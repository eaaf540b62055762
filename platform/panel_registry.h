// The loaded panels by handle, the running event loop, and the dispatch of
// control and menu events to their callbacks (one callback at a time).
#pragma once

#include "platform/userint.h"

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QEventLoop;
class QTimer;

// A timer control: the panel file's placeholder widget and the QTimer made
// from it.
struct PanelTimer {
    int control = 0;
    QPointer<QTimer> timer;
    CtrlCallbackPtr callback = nullptr;
};

struct PanelRecord {
    PanelRecord() = default;
    PanelRecord(const PanelRecord &) = delete;
    PanelRecord &operator=(const PanelRecord &) = delete;
    ~PanelRecord();

    int handle = 0;
    std::string fileName; // as given to LoadPanel, for messages
    std::unique_ptr<QWidget> root;
    std::map<int, QPointer<QWidget>> controls; // by control number
    std::vector<PanelTimer> timers;
};

// Handles count from 1 upward and are never reused within a run.
int nextPanelHandle();
void addPanel(std::unique_ptr<PanelRecord> panel);
PanelRecord *findPanel(int handle);
std::unique_ptr<PanelRecord> takePanel(int handle);
void discardAllPanels();

// Runs one callback unless another is still running: callbacks never nest,
// so a timer tick during a callback's modal pop-up is skipped.
void dispatchControlEvent(int panel, int control, int event, CtrlCallbackPtr callback);
void dispatchMenuEvent(int panel, int item, MenuCallbackPtr callback);
bool insideCallback();

// At process exit, once Qt has begun tearing down its own state (an exit
// without CloseCVIRTE, or exhausted memory ending the program from a
// callback), Qt objects can no longer be destroyed safely; after this call
// every holder parks them instead.
void abandonQtObjects();
bool qtObjectsAbandoned();
// Keeps an object that can no longer be destroyed reachable until the
// process ends, so leak checkers do not count it.
void parkUntilExit(QObject *object);

// The innermost RunUserInterface loop, or nullptr.
QEventLoop *runningLoop();
void setRunningLoop(QEventLoop *loop);
// Ends the innermost loop with the code RunUserInterface returns.
void quitRunningLoop(int code);
