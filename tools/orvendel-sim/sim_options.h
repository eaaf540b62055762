// The simulator's command line.
#pragma once

#include <QHostAddress>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct ListenAddress {
    QHostAddress address;
    std::uint16_t port = 0; // 0: any free port
};

struct FaultOptions {
    bool refuse = false;                     // bind, report the port, then stop listening
    bool stall = false;                      // accept, never read
    std::optional<std::uint64_t> closeAfter; // close each connection after this many bytes
    int acceptDelayMs = 0;                   // hold each new connection this long before serving it
    int closeDelayMs = 0; // after a conversation's end, wait this long before closing our side
    bool resetAfterRead = false; // read to the peer's end of stream, then reset instead of closing
};

// How many connections a listener keeps and for how long an idle one is kept.
struct ConnectionLimits {
    std::optional<int> maxConnections; // per listener; none: what the descriptor limit allows
    int idleTimeoutMs = 60000; // close a connection that received nothing this long; 0: never
};

struct SimOptions {
    std::vector<ListenAddress> listens;
    std::string laserFile; // empty: none
    std::optional<double> ddsClockMHz;
    bool jsonl = false;
    FaultOptions faults;
    ConnectionLimits limits;
    std::optional<int> exitAfterConnections;
};

struct ParseResult {
    enum class Status { Run, Help, Error };
    Status status = Status::Error;
    SimOptions options;
    std::string text; // the help text, or the reason of an error
};

// `arguments` includes the program name first, as QCoreApplication::arguments().
ParseResult parseArguments(const QStringList &arguments);

// "HOST:PORT", "[IPv6]:PORT", ":PORT" or "PORT"; no host means 127.0.0.1.
std::optional<ListenAddress> parseListenAddress(const QString &text, std::string &error);

} // namespace sim
