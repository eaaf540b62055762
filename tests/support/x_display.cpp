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
#include <utility>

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

// Binds the abstract local socket `name`; false with errno set when it is
// taken.
bool bindAbstract(int fd, const std::string &name) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&a), length) == 0;
}

// Display n for this test alone, while the returned socket is open; an
// invalid one when another test holds n.
UniqueFd claim(int n) {
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!bindAbstract(fd.get(), "orvendel-test-display-" + std::to_string(n)))
        fd.reset();
    return fd;
}

} // namespace

FakeXDisplay::~FakeXDisplay() {
    if (fd_ >= 0)
        close(fd_);
}

bool FakeXDisplay::listenLocal(int n) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return bindAbstract(fd_, socketPath(n)) && listen(fd_, 1) == 0;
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

FreeDisplay::FreeDisplay() {
    for (int n = kFirstFree; n <= kLastFree; ++n) {
        struct stat st {};
        if (stat(socketPath(n).c_str(), &st) == 0)
            continue;
        UniqueFd claimed = claim(n);
        if (!claimed.valid())
            continue;
        FakeXDisplay local;
        FakeXDisplay tcp;
        if (local.listenLocal(n) && tcp.listenTcp(n)) {
            number_ = n;
            claim_ = std::move(claimed);
            return;
        }
    }
}

} // namespace testsupport
