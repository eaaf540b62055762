/*
 * Keeps two name-to-function maps, one for controls and one for menu items, and routes the free
 * functions to the table inside the running Runtime. Without a Runtime, a registration is dropped
 * and a lookup gives nullptr, so the run-time must be started before callbacks are registered.
 */
#include "platform/callback_table.h"

#include "platform/runtime.h"

namespace {

template <typename Fn> void put(std::map<std::string, Fn> &table, const char *name, Fn fn) {
    // Checked first because building the map's std::string key from a null pointer is undefined.
    if (name == nullptr)
        return;
    // Null is never stored, so nullptr from lookUp means the name is absent. Registering a name
    // again replaces its callback.
    if (fn == nullptr)
        table.erase(name);
    else
        table[name] = fn;
}

template <typename Fn> Fn lookUp(const std::map<std::string, Fn> &table, const std::string &name) {
    const auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

} // namespace

void CallbackTable::addCtrl(const char *name, CtrlCallbackPtr callback) {
    put(ctrl_, name, callback);
}

void CallbackTable::addMenu(const char *name, MenuCallbackPtr callback) {
    put(menu_, name, callback);
}

CtrlCallbackPtr CallbackTable::findCtrl(const std::string &name) const {
    return lookUp(ctrl_, name);
}

MenuCallbackPtr CallbackTable::findMenu(const std::string &name) const {
    return lookUp(menu_, name);
}

// Registration needs the run-time: callbacks belong to the panels it loads.
void RegisterCtrlCallback(const char *name, CtrlCallbackPtr callback) {
    if (Runtime *rt = runtime())
        rt->callbacks.addCtrl(name, callback);
}

void RegisterMenuCallback(const char *name, MenuCallbackPtr callback) {
    if (Runtime *rt = runtime())
        rt->callbacks.addMenu(name, callback);
}

CtrlCallbackPtr findCtrlCallback(const std::string &name) {
    const Runtime *rt = runtime();
    return rt == nullptr ? nullptr : rt->callbacks.findCtrl(name);
}

MenuCallbackPtr findMenuCallback(const std::string &name) {
    const Runtime *rt = runtime();
    return rt == nullptr ? nullptr : rt->callbacks.findMenu(name);
}
