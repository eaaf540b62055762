// Callbacks registered by name, which LoadPanel binds to controls and menu
// items through the names that the panel file gives them.
#pragma once

#include "platform/userint.h"

#include <map>
#include <string>

class CallbackTable {
  public:
    // A null callback removes the name, so a later LoadPanel reports it as unknown.
    void addCtrl(const char *name, CtrlCallbackPtr callback);
    void addMenu(const char *name, MenuCallbackPtr callback);
    CtrlCallbackPtr findCtrl(const std::string &name) const;
    MenuCallbackPtr findMenu(const std::string &name) const;

  private:
    std::map<std::string, CtrlCallbackPtr> ctrl_;
    std::map<std::string, MenuCallbackPtr> menu_;
};

// The run-time's table; nullptr when the name is not registered or the
// run-time is not started.
CtrlCallbackPtr findCtrlCallback(const std::string &name);
MenuCallbackPtr findMenuCallback(const std::string &name);
