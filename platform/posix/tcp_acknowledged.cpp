// Kept apart: <linux/tcp.h>, which has the acknowledged-bytes counter, and
// <netinet/tcp.h>, which the socket steps use, cannot share a file.
#include "platform/posix/tcp_failure.h"

#include <algorithm>
#include <cstddef>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

long long acknowledgedBytes(int fd, std::size_t written) {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked)
        return -1;
    // The counter takes in our handshake and our end of stream, one each.
    const long long acked = static_cast<long long>(info.tcpi_bytes_acked) - 1;
    return std::clamp<long long>(acked, 0, static_cast<long long>(written));
}
