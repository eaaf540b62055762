// The status bar of the panel's window: one line saying what the last action
// that talked to a controller, or the last laser-file load, came to. It adds
// to the pop-ups and printed lines; it replaces none of them.
#pragma once

#include "app/core/status_text.h"

#include <string>

// Shows the line on the panel's window, in red when `failed` until the next.
void showStatusLine(const std::string &text, bool failed);
