#include "platform/panel_registry.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

struct Registry {
    std::map<int, std::unique_ptr<PanelRecord>> panels;
    int lastHandle = 0;
    int callbackDepth = 0;
    QEventLoop *loop = nullptr;
    bool abandoned = false;
};

Registry &registry() {
    static Registry r;
    return r;
}

class CallbackScope {
  public:
    CallbackScope() { ++registry().callbackDepth; }
    ~CallbackScope() { --registry().callbackDepth; }
    CallbackScope(const CallbackScope &) = delete;
    CallbackScope &operator=(const CallbackScope &) = delete;
};

} // namespace

namespace {

// Plain storage: it outlives every destructor that runs at exit.
constexpr int kParkingSlots = 64; // far more than the panels and windows of one program
QObject *parked[kParkingSlots];
int parkedCount = 0;

} // namespace

void parkUntilExit(QObject *object) {
    if (object != nullptr && parkedCount < kParkingSlots)
        parked[parkedCount++] = object;
}

PanelRecord::~PanelRecord() {
    for (const PanelTimer &t : timers)
        if (t.timer)
            t.timer->stop();
    if (!root)
        return;
    if (QCoreApplication::instance() == nullptr || qtObjectsAbandoned()) {
        // Qt is gone or going; its widgets cannot be destroyed any more.
        parkUntilExit(root.release());
    } else if (insideCallback()) {
        // A panel discarded from one of its own callbacks goes once the
        // callback has returned to the event loop.
        root->hide();
        root.release()->deleteLater();
    }
}

int nextPanelHandle() {
    return ++registry().lastHandle;
}

void addPanel(std::unique_ptr<PanelRecord> panel) {
    const int handle = panel->handle;
    registry().panels[handle] = std::move(panel);
}

PanelRecord *findPanel(int handle) {
    const auto it = registry().panels.find(handle);
    return it == registry().panels.end() ? nullptr : it->second.get();
}

std::unique_ptr<PanelRecord> takePanel(int handle) {
    auto node = registry().panels.extract(handle);
    return node.empty() ? nullptr : std::move(node.mapped());
}

void discardAllPanels() {
    registry().panels.clear();
}

void dispatchControlEvent(int panel, int control, int event, CtrlCallbackPtr callback) {
    if (callback == nullptr || insideCallback() || findPanel(panel) == nullptr)
        return;
    const CallbackScope scope;
    callback(panel, control, event, nullptr, 0, 0);
}

void dispatchMenuEvent(int panel, int item, MenuCallbackPtr callback) {
    if (callback == nullptr || insideCallback() || findPanel(panel) == nullptr)
        return;
    const CallbackScope scope;
    // The panel has one menu bar; its number is 0.
    callback(0, item, nullptr, panel);
}

void abandonQtObjects() {
    registry().abandoned = true;
}

bool qtObjectsAbandoned() {
    return registry().abandoned;
}

bool insideCallback() {
    return registry().callbackDepth > 0;
}

QEventLoop *runningLoop() {
    return registry().loop;
}

void setRunningLoop(QEventLoop *loop) {
    registry().loop = loop;
}

void quitRunningLoop(int code) {
    if (registry().loop != nullptr)
        registry().loop->exit(code);
}
