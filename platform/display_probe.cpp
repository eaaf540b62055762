/*
 * Works out which display a start would use and tests by socket whether something answers there.
 * displaySettingOf gathers the names from argv and the environment, and checkDisplay decides from
 * them whether X11 is involved. If so, probeXDisplay parses the name and tries a local socket or
 * TCP. A name that cannot be judged here is not treated as a failure, so the start goes ahead.
 */
#include "platform/display_probe.h"

#include "platform/posix/system_error_text.h"
#include "platform/posix/unique_fd.h"
#include "platform/ui_messages.h"

#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// X11 display n listens on TCP port 6000 + n.
constexpr int kXTcpBasePort = 6000;
// Display 59535 is the highest whose port, 65535, still fits in 16 bits.
constexpr int kMaxDisplayNumber = 65535 - kXTcpBasePort;
// The local socket folder of X servers.
constexpr char kXUnixSocketDir[] = "/tmp/.X11-unix/X";

struct XDisplayName {
    std::string protocol;
    std::string host;
    int number = 0;
};

bool allDigits(const std::string &s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The screen part must be digits but is then discarded, since it does not affect the address:
// "1.0" gives 1, while "1." and "1.x" are refused.
std::optional<int> displayNumber(const std::string &text) {
    const std::string number = text.substr(0, text.find('.'));
    const std::string screen =
        text.find('.') == std::string::npos ? "0" : text.substr(text.find('.') + 1);
    if (!allDigits(number) || !allDigits(screen))
        return std::nullopt;
    int n = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    // from_chars reports a number too large for int through ec. A minus sign has already failed
    // the digit test, so no lower bound is needed.
    if (ec != std::errc() || end != number.data() + number.size() || n > kMaxDisplayNumber)
        return std::nullopt;
    return n;
}

std::optional<XDisplayName> parseDisplay(const std::string &display) {
    // The last colon is the separator, because an IPv6 host contains colons itself:
    // "tcp/[::1]:1.0" gives protocol "tcp", host "::1" and number 1.
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return std::nullopt;
    XDisplayName name;
    std::string host = display.substr(0, colon);
    if (const std::size_t slash = host.find('/'); slash != std::string::npos) {
        name.protocol = host.substr(0, slash);
        host = host.substr(slash + 1);
    }
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const std::optional<int> number = displayNumber(display.substr(colon + 1));
    if (!number)
        return std::nullopt;
    name.host = host;
    name.number = *number;
    return name;
}

// 0 when the address accepts a connection within the time limit, else the errno.
int tryConnect(const sockaddr *address, socklen_t length, int timeoutMs) {
    const UniqueFd s(socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!s.valid())
        return errno;
    if (connect(s.get(), address, length) == 0)
        return 0;
    if (errno != EINPROGRESS && errno != EAGAIN)
        return errno;
    // The connection is still under way; the socket turns writable once it is settled, whether it
    // succeeded or failed.
    pollfd p{s.get(), POLLOUT, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready < 0)
        return errno;
    if (ready == 0)
        return ETIMEDOUT;
    // Being writable does not mean connected: SO_ERROR holds the outcome, with 0 for success.
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(s.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return errno;
    return error;
}

DisplayProbe reachable() {
    return {DisplayReach::Reachable, {}};
}

DisplayProbe unreachable(const std::string &where, int error) {
    return {DisplayReach::Unreachable, where + ": " + systemErrorText(error)};
}

DisplayProbe probeLocal(int number, int timeoutMs) {
    const std::string path = kXUnixSocketDir + std::to_string(number);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The abstract socket (a leading zero byte) first, as X clients try it.
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    // An abstract name is delimited by the length passed, not by a zero byte, so sizeof address
    // would make the trailing zeros part of a different name.
    const auto abstractLength =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    if (tryConnect(reinterpret_cast<sockaddr *>(&address), abstractLength, timeoutMs) == 0)
        return reachable();
    // Clearing matters: the earlier copy began one byte later, so for display 0 its last character
    // would remain and the path would read "/tmp/.X11-unix/X00".
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int error = tryConnect(reinterpret_cast<sockaddr *>(&address), sizeof address, timeoutMs);
    return error == 0 ? reachable() : unreachable(path, error);
}

// Gives the literal addresses to try, or an empty list for a name that would need a resolver;
// probeXDisplay must rule out the empty list before calling probeTcp.
std::vector<std::string> tcpHosts(const std::string &host) {
    if (host == "localhost")
        return {"127.0.0.1", "::1"};
    in6_addr any;
    if (inet_pton(AF_INET, host.c_str(), &any) == 1 || inet_pton(AF_INET6, host.c_str(), &any) == 1)
        return {host};
    return {};
}

int tryTcp(const std::string &host, int port, int timeoutMs) {
    sockaddr_in v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<std::uint16_t>(port));
        return tryConnect(reinterpret_cast<sockaddr *>(&v4), sizeof v4, timeoutMs);
    }
    // A host that is not IPv4 is taken to be valid IPv6, which tcpHosts has already established.
    sockaddr_in6 v6{};
    inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr);
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<std::uint16_t>(port));
    return tryConnect(reinterpret_cast<sockaddr *>(&v6), sizeof v6, timeoutMs);
}

DisplayProbe probeTcp(const std::string &host, int number, int timeoutMs) {
    const int port = kXTcpBasePort + number;
    const std::string where = host + " port " + std::to_string(port);
    int error = 0;
    // The first address to answer ends the search. For "localhost" both attempts may use the full
    // timeout, and the error reported is that of the last one.
    for (const std::string &address : tcpHosts(host)) {
        error = tryTcp(address, port, timeoutMs);
        if (error == 0)
            return reachable();
    }
    return unreachable(where, error);
}

} // namespace

DisplayProbe probeXDisplay(const std::string &display, int timeoutMs) {
    const std::optional<XDisplayName> name = parseDisplay(display);
    if (!name)
        return {DisplayReach::Unreachable, msg::ui::kDisplayNotANameWhy};
    // The local test comes before the transport test, so "unix/anyhost:0" goes to the local socket
    // whatever its host says.
    const bool local = name->host.empty() || name->host == "unix" || name->protocol == "unix";
    if (local)
        return probeLocal(name->number, timeoutMs);
    const bool tcp = name->protocol.empty() || name->protocol == "tcp" ||
                     name->protocol == "inet" || name->protocol == "inet6";
    if (!tcp || tcpHosts(name->host).empty())
        return {}; // a host name or transport that only the window system resolves
    return probeTcp(name->host, name->number, timeoutMs);
}

namespace {

std::string fromEnv(const char *name) {
    const char *value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The value of Qt's option `name` ("-display") in argv, as Qt reads it: the
// word after it; "--display" is the same option.
std::optional<std::string> qtOption(char *argv[], const std::string &name) {
    std::optional<std::string> value;
    for (int i = 1; argv != nullptr && argv[i] != nullptr; ++i) {
        std::string arg = argv[i];
        if (arg == "--")
            break;
        if (arg.rfind("--", 0) == 0)
            arg.erase(0, 1);
        // A later occurrence overrides an earlier one, and an option that is the last word is
        // ignored for want of a value. Stepping past the value keeps it from being read as an
        // option itself.
        if (arg == name && argv[i + 1] != nullptr)
            value = argv[++i];
    }
    return value;
}

} // namespace

DisplaySetting displaySettingOf(char *argv[]) {
    DisplaySetting s;
    // An option given with an empty value still counts as present and hides the environment
    // variable.
    s.platform = qtOption(argv, "-platform").value_or(fromEnv("QT_QPA_PLATFORM"));
    s.x11Display = qtOption(argv, "-display").value_or(fromEnv("DISPLAY"));
    s.waylandDisplay = fromEnv("WAYLAND_DISPLAY");
    return s;
}

DisplayCheck checkDisplay(const DisplaySetting &setting, int timeoutMs) {
    if (setting.platform.empty() && setting.x11Display.empty() && setting.waylandDisplay.empty())
        return {DisplayVerdict::NoDisplay, {}};
    // The prefix match also accepts "xcb" followed by plugin parameters. Other platforms, such as
    // "offscreen", return Usable without a probe.
    const bool onX11 = setting.platform.empty() || setting.platform.rfind("xcb", 0) == 0;
    if (!onX11)
        return {};
    if (setting.x11Display.empty()) // Wayland, unless X11 was asked for by name
        return setting.platform.empty() ? DisplayCheck{}
                                        : DisplayCheck{DisplayVerdict::NoDisplay, {}};
    const DisplayProbe probe = probeXDisplay(setting.x11Display, timeoutMs);
    // NotProbed passes as usable too, leaving a remote host name for Qt to try.
    if (probe.reach != DisplayReach::Unreachable)
        return {};
    return {DisplayVerdict::Unreachable, probe.why};
}
