/*
 * Looks up widgets, menu items and timers of a loaded panel through its record in the panel
 * registry. Objects are matched by control number or by the callback name in their "callback"
 * property, and a panel that is not found gives nullptr or does nothing.
 */
#include "platform/panel_access.h"

#include "platform/panel_registry.h"

#include <QAction>

namespace {

// A null name matches no object.
bool boundTo(const QObject *o, const char *callbackName) {
    return callbackName != nullptr && o->property("callback").toString() == callbackName;
}

} // namespace

QWidget *panelWidget(int panel) {
    PanelRecord *p = findPanel(panel);
    return p == nullptr ? nullptr : p->root.get();
}

QWidget *panelControl(int panel, int control) {
    PanelRecord *p = findPanel(panel);
    if (p == nullptr)
        return nullptr;
    const auto it = p->controls.find(control);
    return it == p->controls.end() ? nullptr : it->second.data();
}

QAction *panelMenuItem(int panel, const char *callbackName) {
    QWidget *root = panelWidget(panel);
    if (root == nullptr)
        return nullptr;
    for (QAction *action : root->findChildren<QAction *>())
        if (boundTo(action, callbackName))
            return action;
    return nullptr;
}

QObject *panelCallbackSource(int panel, const char *callbackName) {
    PanelRecord *p = findPanel(panel);
    if (p == nullptr)
        return nullptr;
    // Controls are tried before menu items, so a control wins when both carry the name; entries
    // with a null pointer are passed over.
    for (const auto &entry : p->controls)
        if (entry.second && boundTo(entry.second, callbackName))
            return entry.second.data();
    return panelMenuItem(panel, callbackName);
}

void fireTimerTick(int panel) {
    PanelRecord *p = findPanel(panel);
    if (p == nullptr)
        return;
    // Copied first: a tick's callback may discard the panel.
    const std::vector<PanelTimer> timers = p->timers;
    // Dispatch gets the panel's number, not the record, which may be gone after the first tick.
    for (const PanelTimer &t : timers)
        dispatchControlEvent(panel, t.control, EVENT_TIMER_TICK, t.callback);
}
