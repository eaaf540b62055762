// The X display probe against real sockets: an abstract local socket and a
// loopback TCP listener stand in for an X server, and a display number that
// nothing serves stands for a server that is not there.
#include "platform/display_probe.h"
#include "tests/support/scoped_env.h"
#include "tests/support/x_display.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Passed as the second argument of each probeXDisplay and checkDisplay call here, so both tests
// probe under the same limit.
constexpr int kProbeMs = 1000;

using testsupport::FakeXDisplay;

struct Case {
    const char *name;
    std::string display; // "N" stands for the free display number
    bool localServer;
    bool tcpServer;
    DisplayReach expected;
    const char *why; // part of the reason, for Unreachable
};

// Puts n in place of the first capital N: with n = 7, "localhost:N.1" becomes "localhost:7.1". The
// search is case-sensitive, so "nonsense" and "xserver.example:0" come back as they are.
std::string withNumber(std::string text, int n) {
    const std::size_t at = text.find('N');
    // replace() at npos would throw std::out_of_range, and some rows have no N.
    if (at != std::string::npos)
        text.replace(at, 1, std::to_string(n));
    return text;
}

TEST(DisplayProbe, TellsAServedDisplayFromOneThatIsNotThere) {
    // One number serves all rows, and rows with both flags false need it to have no listener.
    const testsupport::FreeDisplay freeDisplay;
    const int n = freeDisplay.number();
    ASSERT_GE(n, 0) << "no free display number";
    const Case cases[] = {
        {"local, served", ":N", true, false, DisplayReach::Reachable, ""},
        {"local with screen, served", ":N.0", true, false, DisplayReach::Reachable, ""},
        {"unix host, served", "unix:N", true, false, DisplayReach::Reachable, ""},
        {"local, nothing there", ":N", false, false, DisplayReach::Unreachable, "/tmp/.X11-unix/X"},
        {"tcp literal, served", "127.0.0.1:N", false, true, DisplayReach::Reachable, ""},
        {"tcp localhost, served", "localhost:N.1", false, true, DisplayReach::Reachable, ""},
        {"tcp literal, nothing there", "127.0.0.1:N", false, false, DisplayReach::Unreachable,
         "127.0.0.1 port "},
        {"not a display name", "nonsense", false, false, DisplayReach::Unreachable,
         "not a display name"},
        {"bad screen", ":N.x", false, false, DisplayReach::Unreachable, "not a display name"},
        {"remote host name", "xserver.example:0", false, false, DisplayReach::NotProbed, ""},
    };
    // A failed ASSERT leaves the whole test, while a failed EXPECT lets the remaining rows run.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both are made anew for each row and destroyed at its end. The fourth row needs that: it
        // expects ":N" to be unreachable right after three rows served the same number.
        FakeXDisplay local;
        FakeXDisplay tcp;
        // listenLocal runs only when the flag is set; a row without a local server passes here
        // untouched.
        ASSERT_TRUE(!c.localServer || local.listenLocal(n)) << std::strerror(errno);
        ASSERT_TRUE(!c.tcpServer || tcp.listenTcp(n)) << std::strerror(errno);
        const DisplayProbe probe = probeXDisplay(withNumber(c.display, n), kProbeMs);
        EXPECT_EQ(probe.reach, c.expected);
        // The reason is searched for a part only, because the full text holds the display or port
        // number, which changes from run to run. The other two results must come with an empty
        // reason.
        if (c.expected == DisplayReach::Unreachable)
            EXPECT_NE(probe.why.find(c.why), std::string::npos) << probe.why;
        else
            EXPECT_EQ(probe.why, "");
    }
}

// Qt's options name the display and platform before the environment does.
TEST(DisplaySetting, QtsOptionsComeBeforeTheEnvironment) {
    // All three variables are fixed for the whole test, so the result does not depend on the
    // session that runs it.
    const testsupport::ScopedEnv display("DISPLAY", ":5");
    const testsupport::ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    const testsupport::ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-1");
    struct Case {
        std::vector<std::string> args;
        const char *platform;
        const char *display;
    };
    // A row that names one option takes the other value from the environment: "-platform
    // offscreen" still gives display ":5". One dash and two dashes are both accepted.
    const Case cases[] = {
        {{}, "xcb", ":5"},
        {{"-display", ":57"}, "xcb", ":57"},
        {{"--display", ":57", "lab.laser"}, "xcb", ":57"},
        {{"-platform", "offscreen"}, "offscreen", ":5"},
        {{"-platform", "xcb", "-display", "127.0.0.1:3"}, "xcb", "127.0.0.1:3"},
        {{"--", "-display", ":57"}, "xcb", ":5"}, // a file named -display
    };
    for (const Case &c : cases) {
        // The program name takes the place of argv[0], ahead of the row's arguments.
        std::vector<std::string> words{"orvendel"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        // Holds pointers into words, so words must be complete before they are taken: growing the
        // vector later could move the strings and leave the pointers dangling.
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(w.data());
        // displaySettingOf gets no count, so the null pointer is what marks the end of the
        // arguments.
        argv.push_back(nullptr);
        const DisplaySetting setting = displaySettingOf(argv.data());
        // On failure the word count, program name included, hints at the row: 1 for the empty one,
        // 5 for the one with both options.
        EXPECT_EQ(setting.platform, c.platform) << words.size();
        EXPECT_EQ(setting.x11Display, c.display) << words.size();
        // No row's options change the Wayland display; it comes from the environment each time.
        EXPECT_EQ(setting.waylandDisplay, "wayland-1");
    }
}

// What the start-up check makes of a platform and a display.
TEST(DisplayCheck, NeedsADisplayThatAnswersOnX11Only) {
    // Lives to the end of the test, since the last row needs m to be still served.
    FakeXDisplay served;
    const testsupport::FreeDisplay first;
    const int m = first.number();
    ASSERT_GE(m, 0) << "no free display number";
    ASSERT_TRUE(served.listenLocal(m)) << std::strerror(errno);
    const testsupport::FreeDisplay second; // not m: m is served now
    const int n = second.number();
    ASSERT_GE(n, 0) << "no second free display number";
    // With equal numbers the rows for an unserved display would reach the live server.
    ASSERT_NE(m, n);
    const std::string unserved = ":" + std::to_string(n), live = ":" + std::to_string(m);
    struct Case {
        const char *name;
        DisplaySetting setting;
        DisplayVerdict expected;
    };
    // Each setting lists platform, X11 display and Wayland display. An empty platform with an X11
    // display is checked like xcb, while offscreen is usable even though its display is not
    // served. With xcb a Wayland display does not help.
    const Case cases[] = {
        {"nothing named", {"", "", ""}, DisplayVerdict::NoDisplay},
        {"X11 asked for, no display", {"xcb", "", "wayland-0"}, DisplayVerdict::NoDisplay},
        {"Wayland alone", {"", "", "wayland-0"}, DisplayVerdict::Usable},
        {"offscreen", {"offscreen", unserved, ""}, DisplayVerdict::Usable},
        {"display not served", {"", unserved, ""}, DisplayVerdict::Unreachable},
        {"X11 display not served", {"xcb", unserved, ""}, DisplayVerdict::Unreachable},
        {"display served", {"xcb", live, ""}, DisplayVerdict::Usable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayCheck check = checkDisplay(c.setting, kProbeMs);
        EXPECT_EQ(check.verdict, c.expected);
        // Here the whole reason is compared, down to the socket's number and the system's error
        // text. NoDisplay, like Usable, carries no reason.
        if (c.expected == DisplayVerdict::Unreachable)
            EXPECT_EQ(check.why,
                      "/tmp/.X11-unix/X" + std::to_string(n) + ": No such file or directory");
        else
            EXPECT_EQ(check.why, "");
    }
}

} // namespace
