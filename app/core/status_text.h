// The panel's status line as text: one line saying what the last action that
// talked to a controller, or the last laser-file load, came to. No widgets:
// the panel shows it, the device server keeps it as its last action.
#pragma once

#include "app/core/journal.h"

#include <chrono>
#include <string>

// "HH:MM:SS" in local time.
std::string statusClock(std::chrono::system_clock::time_point when);

// The line of an action that talked to a controller, e.g.
// "14:02:07  RAM load  Cooler 780  127.0.0.1:50101  sent 10 commands (30 bytes)"
// or "...  Flash save slot 2  ...". `commands` and `bytes` count for a sent
// entry, `failure` for a failed one.
std::string controllerStatusText(const std::string &clock, const JournalEntry &entry, int commands,
                                 int bytes, const std::string &failure);

// The leading part of that line, without the outcome: time, action, laser,
// host:port. It heads the link's lines in the Standard I/O window.
std::string controllerHeadingText(const std::string &clock, const JournalEntry &entry);

// The line of a laser-file load: "... Laser file  <path>  loaded" or the
// refusal or failure with its reason.
std::string laserFileStatusText(const std::string &clock, const JournalEntry &entry);
