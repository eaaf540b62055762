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

class PanelRegistry {
  public:
    PanelRegistry() = default;
    PanelRegistry(const PanelRegistry &) = delete;
    PanelRegistry &operator=(const PanelRegistry &) = delete;

    // Handles count from 1 upward and are never reused within a run.
    int nextHandle() { return ++lastHandle_; }
    void add(std::unique_ptr<PanelRecord> panel);
    PanelRecord *find(int handle) const;
    std::unique_ptr<PanelRecord> take(int handle);
    void clear() { panels_.clear(); }

    // Runs one callback unless another is still running: callbacks never
    // nest, so a timer tick during a callback's modal pop-up is skipped.
    void dispatchControlEvent(int panel, int control, int event, CtrlCallbackPtr callback);
    void dispatchMenuEvent(int panel, int item, MenuCallbackPtr callback);
    bool insideCallback() const { return callbackDepth_ > 0; }

    // The innermost RunUserInterface loop, or nullptr.
    QEventLoop *runningLoop() const { return loop_; }
    void setRunningLoop(QEventLoop *loop) { loop_ = loop; }

  private:
    class CallbackScope;

    std::map<int, std::unique_ptr<PanelRecord>> panels_;
    int lastHandle_ = 0;
    int callbackDepth_ = 0;
    QEventLoop *loop_ = nullptr;
};

// The same, on the run-time's registry; with no run-time started there are
// no panels, no loop and no callback running.
PanelRecord *findPanel(int handle);
std::unique_ptr<PanelRecord> takePanel(int handle);
void dispatchControlEvent(int panel, int control, int event, CtrlCallbackPtr callback);
void dispatchMenuEvent(int panel, int item, MenuCallbackPtr callback);
bool insideCallback();
QEventLoop *runningLoop();
// Ends the innermost loop with the code RunUserInterface returns.
void quitRunningLoop(int code);
