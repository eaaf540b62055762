// Whether the X display that DISPLAY names answers at all. Qt's X11 platform
// plugin ends the process when it cannot connect; a plain socket probe first
// lets the program fail the way it fails without a display.
#pragma once

#include <string>

enum class DisplayReach {
    Reachable,   // something accepts connections at the display's address
    Unreachable, // nothing does, or the name is no display name
    NotProbed,   // a remote host name: left to the window system
};

struct DisplayProbe {
    DisplayReach reach = DisplayReach::NotProbed;
    std::string why; // for Unreachable: the address tried and the system's reason
};

// DISPLAY's form: [protocol/][host]:number[.screen]. No host, or "unix",
// is the local socket (the abstract one, then /tmp/.X11-unix/X<number>);
// a literal address or "localhost" is TCP port 6000 + number. Each attempt
// is bounded by timeoutMs.
DisplayProbe probeXDisplay(const std::string &display, int timeoutMs);
