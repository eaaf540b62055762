/*
 * Resolves the host, then binds and listens on a socket of its own for the length of the call, so
 * the answer holds only for that moment.
 */
#include "tools/orvendel-tango/port_probe.h"

#include "platform/posix/system_error_text.h"
#include "platform/posix/unique_fd.h"

#include <cerrno>
#include <memory>
#include <netdb.h>
#include <sys/socket.h>

namespace {

// A getaddrinfo list must go back through freeaddrinfo, not delete.
struct AddressList {
    void operator()(addrinfo *list) const { freeaddrinfo(list); }
};

} // namespace

std::optional<std::string> portUnusable(const std::string &host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo *found = nullptr;
    const std::string service = std::to_string(port);
    // getaddrinfo returns its own error codes, which gai_strerror reads, not errno.
    if (const int error = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); error != 0)
        return std::string(gai_strerror(error));
    const std::unique_ptr<addrinfo, AddressList> list(found);
    // Only the first address found is tried.
    const UniqueFd probe(socket(found->ai_family, found->ai_socktype, found->ai_protocol));
    if (!probe.valid())
        return systemErrorText(errno);
    // As the ORB binds: a port whose old connections linger is still usable,
    // one that something listens on is not.
    const int on = 1;
    setsockopt(probe.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // With SO_REUSEADDR set, bind alone can succeed beside another bound socket, so listen is
    // tried too.
    if (bind(probe.get(), found->ai_addr, found->ai_addrlen) != 0 || listen(probe.get(), 1) != 0)
        return systemErrorText(errno);
    return std::nullopt;
}
