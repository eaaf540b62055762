// Turning a controller's host text into addresses within a time limit.
#pragma once

#include <chrono>
#include <sys/socket.h>
#include <vector>

struct HostLookup {
    int error = 0;                           // 0, or a TcpLibError code
    std::vector<sockaddr_storage> addresses; // distinct, in the resolver's order; port unset
};

// A literal IPv4 or IPv6 address is taken as it is, with no lookup; any other
// text is looked up as a host name, giving up when the deadline passes. The
// text is never used as anything but a host name or address.
HostLookup lookUpHost(const char *host, std::chrono::steady_clock::time_point deadline);
