#include "tools/orvendel-tango/port_probe.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct AddressList {
    void operator()(addrinfo *list) const { freeaddrinfo(list); }
};

class Socket {
  public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0)
            close(fd_);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

} // namespace

std::optional<std::string> portUnusable(const std::string &host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo *found = nullptr;
    const std::string service = std::to_string(port);
    if (const int error = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); error != 0)
        return std::string(gai_strerror(error));
    const std::unique_ptr<addrinfo, AddressList> list(found);
    const Socket probe(socket(found->ai_family, found->ai_socktype, found->ai_protocol));
    if (probe.fd() < 0)
        return std::string(std::strerror(errno));
    // As the ORB binds: a port whose old connections linger is still usable,
    // one that something listens on is not.
    const int on = 1;
    setsockopt(probe.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(probe.fd(), found->ai_addr, found->ai_addrlen) != 0 || listen(probe.fd(), 1) != 0)
        return std::string(std::strerror(errno));
    return std::nullopt;
}
