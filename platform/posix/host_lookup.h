// Turning a controller's host text into addresses within a time limit.
#pragma once

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>

struct HostLookup {
    int error = 0; // 0, or a TcpLibError code
    QList<QHostAddress> addresses;
};

// A literal IPv4 or IPv6 address is taken as it is; any other text is looked
// up as a host name, giving up when the deadline passes. The text is never
// used as anything but a host name or address.
HostLookup lookUpHost(const char *host, QDeadlineTimer deadline);
