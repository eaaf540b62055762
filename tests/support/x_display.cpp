/*
 * Finds an X display number that nothing serves and opens listening sockets in place of a server,
 * one on the abstract local address and one on loopback TCP. The search skips a number whose
 * socket file exists, then tries both listeners on it. Each FakeXDisplay owns one descriptor,
 * which its destructor closes.
 */
#include "tests/support/x_display.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {
namespace {

// X11 display n listens on TCP port 6000 + n.
constexpr int kXTcpBasePort = 6000;
// Display numbers looked at: well above those of desktops and xvfb-run.
constexpr int kFirstFree = 150;
constexpr int kLastFree = 400;

std::string socketPath(int n) {
    return "/tmp/.X11-unix/X" + std::to_string(n);
}

} // namespace

FakeXDisplay::~FakeXDisplay() {
    if (fd_ >= 0)
        close(fd_);
}

bool FakeXDisplay::listenLocal(int n) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const std::string path = socketPath(n);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The zero byte left at sun_path[0] makes the name abstract. The address length counts that
    // byte and the name without a terminator, since trailing bytes would become part of the name.
    std::memcpy(a.sun_path + 1, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    return fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr *>(&a), length) == 0 &&
           listen(fd_, 1) == 0;
}

bool FakeXDisplay::listenTcp(int n) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(kXTcpBasePort + n));
    return fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
           listen(fd_, 1) == 0;
}

int freeDisplayNumber() {
    for (int n = kFirstFree; n <= kLastFree; ++n) {
        struct stat st {};
        if (stat(socketPath(n).c_str(), &st) == 0)
            continue;
        // Both probes close at the end of each pass, also on return, so the number comes back
        // unbound and the caller can listen on it.
        FakeXDisplay local;
        FakeXDisplay tcp;
        if (local.listenLocal(n) && tcp.listenTcp(n))
            return n;
    }
    return -1;
}

} // namespace testsupport
