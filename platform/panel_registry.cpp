/*
 * Holds the loaded panels by handle and lets one callback at a time through to the program.
 * Signals arrive at the free dispatch functions, which forward to the current run-time's registry
 * or do nothing when there is none. While a callback runs, a depth count is raised; it turns
 * further events away and tells ~PanelRecord to put off deleting the widgets.
 */
#include "platform/panel_registry.h"

#include "platform/runtime.h"

#include <QEventLoop>
#include <QTimer>

// Ties the count to a scope, so it drops again however the callback is left, an exception
// included.
class PanelRegistry::CallbackScope {
  public:
    explicit CallbackScope(int &depth) : depth_(depth) { ++depth_; }
    ~CallbackScope() { --depth_; }
    CallbackScope(const CallbackScope &) = delete;
    CallbackScope &operator=(const CallbackScope &) = delete;

  private:
    int &depth_;
};

PanelRecord::~PanelRecord() {
    // Stopped first, because widgets whose deletion is deferred would keep their timers ticking
    // until then.
    for (const PanelTimer &t : timers)
        if (t.timer)
            t.timer->stop();
    if (root && insideCallback()) {
        // A panel discarded from one of its own callbacks goes once the
        // callback has returned to the event loop.
        root->hide();
        // release() gives up ownership, so the unique_ptr does not delete the widget a second
        // time.
        root.release()->deleteLater();
    }
}

void PanelRegistry::add(std::unique_ptr<PanelRecord> panel) {
    const int handle = panel->handle;
    panels_[handle] = std::move(panel);
}

PanelRecord *PanelRegistry::find(int handle) const {
    const auto it = panels_.find(handle);
    return it == panels_.end() ? nullptr : it->second.get();
}

// extract unlinks the entry without destroying the record: the caller owns it, and find already
// returns null for its handle.
std::unique_ptr<PanelRecord> PanelRegistry::take(int handle) {
    auto node = panels_.extract(handle);
    return node.empty() ? nullptr : std::move(node.mapped());
}

void PanelRegistry::dispatchControlEvent(int panel, int control, int event,
                                         CtrlCallbackPtr callback) {
    // Events turned away here are dropped, not queued. The find check covers widgets that outlive
    // their record while awaiting deferred deletion.
    if (callback == nullptr || insideCallback() || find(panel) == nullptr)
        return;
    const CallbackScope scope(callbackDepth_);
    callback(panel, control, event, nullptr, 0, 0);
}

void PanelRegistry::dispatchMenuEvent(int panel, int item, MenuCallbackPtr callback) {
    if (callback == nullptr || insideCallback() || find(panel) == nullptr)
        return;
    const CallbackScope scope(callbackDepth_);
    // The panel has one menu bar; its number is 0.
    callback(0, item, nullptr, panel);
}

PanelRecord *findPanel(int handle) {
    const Runtime *rt = runtime();
    return rt == nullptr ? nullptr : rt->panels.find(handle);
}

std::unique_ptr<PanelRecord> takePanel(int handle) {
    Runtime *rt = runtime();
    return rt == nullptr ? nullptr : rt->panels.take(handle);
}

void dispatchControlEvent(int panel, int control, int event, CtrlCallbackPtr callback) {
    if (Runtime *rt = runtime())
        rt->panels.dispatchControlEvent(panel, control, event, callback);
}

void dispatchMenuEvent(int panel, int item, MenuCallbackPtr callback) {
    if (Runtime *rt = runtime())
        rt->panels.dispatchMenuEvent(panel, item, callback);
}

bool insideCallback() {
    const Runtime *rt = runtime();
    return rt != nullptr && rt->panels.insideCallback();
}

QEventLoop *runningLoop() {
    const Runtime *rt = runtime();
    return rt == nullptr ? nullptr : rt->panels.runningLoop();
}

// Without a running loop this does nothing, so closing a panel window outside RunUserInterface has
// no effect on the program's flow.
void quitRunningLoop(int code) {
    if (QEventLoop *loop = runningLoop())
        loop->exit(code);
}
