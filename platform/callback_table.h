// Callbacks registered by name, which LoadPanel binds to controls and menu
// items through the names that the panel file gives them.
#pragma once

#include "platform/userint.h"

#include <string>

// nullptr when nothing is registered under the name.
CtrlCallbackPtr findCtrlCallback(const std::string &name);
MenuCallbackPtr findMenuCallback(const std::string &name);
