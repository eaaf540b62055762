// The X display probe against real sockets: an abstract local socket and a
// loopback TCP listener stand in for an X server, and a display number that
// nothing serves stands for a server that is not there.
#include "platform/display_probe.h"
#include "tests/support/x_display.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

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

std::string withNumber(std::string text, int n) {
    const std::size_t at = text.find('N');
    if (at != std::string::npos)
        text.replace(at, 1, std::to_string(n));
    return text;
}

TEST(DisplayProbe, TellsAServedDisplayFromOneThatIsNotThere) {
    const int n = testsupport::freeDisplayNumber();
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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeXDisplay local;
        FakeXDisplay tcp;
        ASSERT_TRUE(!c.localServer || local.listenLocal(n)) << std::strerror(errno);
        ASSERT_TRUE(!c.tcpServer || tcp.listenTcp(n)) << std::strerror(errno);
        const DisplayProbe probe = probeXDisplay(withNumber(c.display, n), kProbeMs);
        EXPECT_EQ(probe.reach, c.expected);
        if (c.expected == DisplayReach::Unreachable)
            EXPECT_NE(probe.why.find(c.why), std::string::npos) << probe.why;
        else
            EXPECT_EQ(probe.why, "");
    }
}

} // namespace
