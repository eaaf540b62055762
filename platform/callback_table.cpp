#include "platform/callback_table.h"

#include <map>

namespace {

template <typename Fn> std::map<std::string, Fn> &table() {
    static std::map<std::string, Fn> t;
    return t;
}

// A null callback removes the name, so a later LoadPanel reports it as unknown.
template <typename Fn> void registerCallback(const char *name, Fn fn) {
    if (name == nullptr)
        return;
    if (fn == nullptr)
        table<Fn>().erase(name);
    else
        table<Fn>()[name] = fn;
}

template <typename Fn> Fn findCallback(const std::string &name) {
    const auto it = table<Fn>().find(name);
    return it == table<Fn>().end() ? nullptr : it->second;
}

} // namespace

void RegisterCtrlCallback(const char *name, CtrlCallbackPtr callback) {
    registerCallback(name, callback);
}

void RegisterMenuCallback(const char *name, MenuCallbackPtr callback) {
    registerCallback(name, callback);
}

CtrlCallbackPtr findCtrlCallback(const std::string &name) {
    return findCallback<CtrlCallbackPtr>(name);
}

MenuCallbackPtr findMenuCallback(const std::string &name) {
    return findCallback<MenuCallbackPtr>(name);
}
