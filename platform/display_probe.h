// Whether the display the program would open is there: the one that Qt's
// -display option or DISPLAY names, on the platform that Qt's -platform
// option or QT_QPA_PLATFORM names. Qt's X11 platform plugin ends the process
// when it cannot connect; a plain socket probe first lets the program fail
// the way it fails without a display.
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

// The display and platform a start would use: Qt's own options ("-display X",
// "-platform X", also with two dashes) where argv holds them, else the
// environment (DISPLAY, QT_QPA_PLATFORM), as Qt reads them.
struct DisplaySetting {
    std::string platform;
    std::string x11Display;
    std::string waylandDisplay; // WAYLAND_DISPLAY
};
DisplaySetting displaySettingOf(char *argv[]);

enum class DisplayVerdict {
    Usable,
    NoDisplay,   // none named for the platform that needs one
    Unreachable, // named, but nothing answers there: why says what was tried
};
struct DisplayCheck {
    DisplayVerdict verdict = DisplayVerdict::Usable;
    std::string why;
};

// On X11 (no platform named, or "xcb"), a display must be named and answer;
// another platform is left to Qt.
DisplayCheck checkDisplay(const DisplaySetting &setting, int timeoutMs);
