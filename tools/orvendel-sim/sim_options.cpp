/*
 * Turns the command line into a ParseResult: options to run with, the help text, or the reason for
 * a refusal. parseArguments lets Qt split the arguments, answers help, refuses stray arguments and
 * then reads listeners, faults, limits and the remaining options in turn. The readers share one
 * Parser, write into their part of SimOptions and return false with a reason in one error string.
 * The first failure stops the sequence, so its reason is the one reported.
 */
#include "tools/orvendel-sim/sim_options.h"

#include "tools/orvendel-sim/connection_budget.h"
#include "tools/orvendel-sim/messages.h"

#include <QCommandLineParser>
#include <cmath>
#include <limits>

namespace sim {

namespace {

// readDelay spells this bound out in the text it passes on, so the two have to change together;
// readLimits does the same with the next one.
constexpr int MAX_DELAY_MS = 600000;          // --accept-delay and --close-delay
constexpr int MAX_IDLE_TIMEOUT_MS = 86400000; // --idle-timeout: a day

// A raw string, so quotes and the \xNN in it are shown as written. A closing parenthesis followed
// directly by a quote would end it. Defaults and limits named here are plain text, tied to no
// constant.
const char *const DESCRIPTION = R"(
Stands in for the laser offset-lock controllers: a TCP server that takes the
byte-coded commands an operator tool writes, splits each connection's stream
by the command formats alone, decodes every command into its fields and their
physical meaning, and keeps a model of each controller.

Listeners
  --listen HOST:PORT   one listener (repeatable); PORT 0 picks a free port. No
                       host, or "localhost", means 127.0.0.1; another address is
                       used only when given here.
  --laser-file FILE    one listener per laser of a 352-byte laser file, at the
                       laser's port on 127.0.0.1 (the file's host texts are never
                       bound; a note says so), decoding with the laser's DDS clock.
  --dds-clock MHZ      DDS clock of the --listen listeners; without it DDS
                       frequencies and sweep rates are not shown.

Output (standard output: written after each chunk read, and line by line on
a terminal)
  One line per listener ("listening 127.0.0.1:40123 laser 0 "Name""), then
  "ready", then per connection an open line, one line per command, errors,
  model changes, the model's state after it changed, and a close line.
  --jsonl prints one JSON object per line instead. Every object has "kind":
  listening, ready, note, open, command, error, close, model, state, stopped.
  Command objects carry "conn", "listener" (and "laser", "laserName"),
  "offset", "event" (true when the command came behind the event marker 0xC1),
  "opcode", "name" (e.g. "setFreq"), the decoded fields (e.g. "word",
  "freqMHz", "step", "interval", "rateMHzPerMs", "cp1", "volts", "slot"), a
  "problem" text for values no encoder produces, and "hex" ("C1 A5 00 00 00
  00 18"). On other objects "event" repeats the kind. Control characters in
  laser names and hosts are shown as \xNN in the human-readable lines.

Model of each controller (one per listener)
  0xC0 clears the event list in RAM; each command behind 0xC1 is appended;
  C4 01 starts the list (its commands then take effect), C4 00 stops it;
  C2 n saves the RAM list into flash slot n, C3 n loads slot n and starts it.
  Any other command without the marker takes effect at once. Slots above 4
  are reported and ignored. The list holds at most 4096 events: the event
  that finds it full is reported and the rest of its connection is dropped.

Bad input
  An unknown opcode, an event marker followed by another, or a command cut
  off by the close is reported with its offset; the rest of that connection
  is dropped. Other connections go on being served.

Faults for tests
  --refuse             report the port, then stop listening: connects are refused.
  --stall              accept connections but never read from them.
  --close-after N      close each connection after N bytes received.
  --accept-delay MS    hold each new connection MS milliseconds before serving it.
  --close-delay MS     after reading a conversation to its end, wait MS
                       milliseconds before closing, as a controller on a real
                       network answers in milliseconds.
  --reset-after-read   read each connection to the client's end of stream, then
                       reset it (an RST instead of a FIN), as controller firmware
                       that ends every conversation with a reset.
  --exit-after-connections N   end after N connections have been served.

Connections
  --max-connections N  keep at most N connections open per listener; the next
                       ones wait in the system's backlog until one ends. Default:
                       what the process's descriptor limit allows, shared
                       between the listeners.
  --idle-timeout MS    close a connection that received nothing for MS
                       milliseconds (default 60000; 0: never; not under --stall).
  When the system runs out of descriptors, the listener stops accepting for a
  moment and tries again; a note says so.

SIGINT and SIGTERM end the simulator cleanly. Exit status: 0 after a normal
end, 2 when it cannot start (bad arguments, bad laser file, port in use).)";

// The same option objects serve to register and to query, so a misspelt option does not compile.
// An option with a third text, such as "HOST:PORT", takes a value; one without is a plain flag.
struct Parser {
    QCommandLineParser qt;
    QCommandLineOption listen{"listen", "Listen at HOST:PORT (repeatable).", "HOST:PORT"};
    QCommandLineOption laserFile{"laser-file", "Listen at the four ports of a laser file.", "FILE"};
    QCommandLineOption ddsClock{"dds-clock", "DDS clock of the --listen listeners.", "MHZ"};
    QCommandLineOption jsonl{"jsonl", "Print JSON Lines."};
    QCommandLineOption refuse{"refuse", "Refuse connections."};
    QCommandLineOption stall{"stall", "Accept but never read."};
    QCommandLineOption closeAfter{"close-after", "Close each connection after N bytes.", "N"};
    QCommandLineOption acceptDelay{"accept-delay", "Hold new connections MS ms.", "MS"};
    QCommandLineOption closeDelay{"close-delay", "Close MS ms after the peer's end.", "MS"};
    QCommandLineOption resetAfterRead{"reset-after-read", "Reset after the client's end."};
    QCommandLineOption exitAfter{"exit-after-connections", "End after N connections.", "N"};
    QCommandLineOption maxConnections{"max-connections", "At most N connections per listener.",
                                      "N"};
    QCommandLineOption idleTimeout{"idle-timeout", "Close connections idle MS ms.", "MS"};
    QCommandLineOption help{QStringList{"h", "help"}, "Show this help."};

    Parser() {
        qt.setApplicationDescription(QString::fromUtf8(DESCRIPTION));
        // An option left out of this list is unknown to Qt, and parse() fails when it is given.
        qt.addOptions({listen, laserFile, ddsClock, jsonl, refuse, stall, closeAfter, acceptDelay,
                       closeDelay, resetAfterRead, exitAfter, maxConnections, idleTimeout, help});
    }
};

bool rejected(std::string &error, std::string reason) {
    error = std::move(reason);
    return false;
}

ParseResult failure(std::string reason) {
    ParseResult r;
    r.status = ParseResult::Status::Error;
    r.text = std::move(reason);
    return r;
}

// The type an option's number is held in: T itself, or the T of std::optional<T>.
template <typename T> struct OptionalValue { using type = T; };
// The cast in readInteger needs the inner type: for closeAfter the number first becomes a
// std::uint64_t, from which the optional is then assigned.
template <typename T> struct OptionalValue<std::optional<T>> { using type = T; };

// Both bounds are inclusive: with 0 and 65535, "65535" is taken and "65536" is not. Text that is
// no number or does not fit 64 bits clears ok and gives the same empty result.
std::optional<long long> integerIn(const QString &text, long long low, long long high) {
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// An option's whole number from low to high into `value` when it is given;
// false, saying why (`what` names the values it takes), when it is not one.
template <typename T>
bool readInteger(Parser &p, const QCommandLineOption &option, const char *name, long long low,
                 long long high, const char *what, T &value, std::string &error) {
    // An option not given is a success that leaves `value` alone, so the defaults in the options
    // structs survive, and an optional stays empty.
    if (!p.qt.isSet(option))
        return true;
    const QString v = p.qt.value(option);
    const std::optional<long long> n = integerIn(v, low, high);
    if (!n)
        return rejected(error, msg::sim::badNumber(name, v.toStdString(), what));
    // The range check has made this narrowing lossless, provided the caller's bounds fit the
    // target: 86400000 fits an int, and a lower bound of 0 keeps negative numbers from the
    // unsigned closeAfter.
    value = static_cast<typename OptionalValue<T>::type>(*n);
    return true;
}

bool readDelay(Parser &p, const QCommandLineOption &option, const char *name, int &delayMs,
               std::string &error) {
    return readInteger(p, option, name, 0, MAX_DELAY_MS, "milliseconds from 0 to 600000", delayMs,
                       error);
}

// Numbers are read before the combinations are checked, so a bad number is reported ahead of a
// clash between options.
bool readFaults(Parser &p, FaultOptions &faults, std::string &error) {
    faults.refuse = p.qt.isSet(p.refuse);
    faults.stall = p.qt.isSet(p.stall);
    faults.resetAfterRead = p.qt.isSet(p.resetAfterRead);
    if (!readInteger(p, p.closeAfter, "--close-after", 0, std::numeric_limits<long long>::max(),
                     "a byte count", faults.closeAfter, error) ||
        !readDelay(p, p.acceptDelay, "--accept-delay", faults.acceptDelayMs, error) ||
        !readDelay(p, p.closeDelay, "--close-delay", faults.closeDelayMs, error))
        return false;
    // The delays are tested by isSet, as their value cannot tell a given 0 from the default:
    // --refuse --close-delay 0 is refused too. closeAfter is an optional, so a given 0 counts here
    // as well.
    if (faults.refuse && (faults.stall || faults.closeAfter || p.qt.isSet(p.acceptDelay) ||
                          p.qt.isSet(p.closeDelay) || faults.resetAfterRead))
        return rejected(error, msg::sim::kRefuseExclusive);
    // --accept-delay is not in this list and may go with --stall. The others act on bytes read or
    // on the end of the stream, which a connection that is not read does not get to.
    if (faults.stall && (faults.closeAfter || p.qt.isSet(p.closeDelay) || faults.resetAfterRead))
        return rejected(error, msg::sim::kStallExclusive);
    return true;
}

// Zero connections are refused, while an idle timeout of 0 is accepted and means never.
bool readLimits(Parser &p, ConnectionLimits &limits, std::string &error) {
    return readInteger(p, p.maxConnections, "--max-connections", 1, MAX_CONNECTIONS,
                       "a count from 1 to 1000000", limits.maxConnections, error) &&
           readInteger(p, p.idleTimeout, "--idle-timeout", 0, MAX_IDLE_TIMEOUT_MS,
                       "milliseconds from 0 to 86400000", limits.idleTimeoutMs, error);
}

// --listen and --laser-file may be given together, but at least one is needed. Addresses keep
// their order and a repeated one is kept twice. Of the laser file just the name is taken here.
bool readListeners(Parser &p, SimOptions &o, std::string &error) {
    for (const QString &value : p.qt.values(p.listen)) {
        auto address = parseListenAddress(value, error);
        if (!address)
            return false;
        o.listens.push_back(*address);
    }
    o.laserFile = p.qt.value(p.laserFile).toStdString();
    if (o.listens.empty() && o.laserFile.empty())
        return rejected(error, msg::sim::kNothingToListenOn);
    if (p.qt.isSet(p.ddsClock)) {
        const QString v = p.qt.value(p.ddsClock);
        bool ok = false;
        const double clock = v.toDouble(&ok);
        if (!ok || !std::isfinite(clock) || clock <= 0)
            return rejected(
                error, msg::sim::badNumber("--dds-clock", v.toStdString(), "a clock above 0 MHz"));
        o.ddsClockMHz = clock;
    }
    return true;
}

} // namespace

// The last colon separates the port, so the colons of an IPv6 host stay with the host:
// "[::1]:5000" splits into "[::1]" and 5000, while "5000" alone is a port with an empty host.
std::optional<ListenAddress> parseListenAddress(const QString &text, std::string &error) {
    const qsizetype colon = text.lastIndexOf(':');
    QString host = colon < 0 ? QString() : text.left(colon);
    const QString portText = colon < 0 ? text : text.mid(colon + 1);
    const auto port = integerIn(portText, 0, 65535);
    if (!port || portText.isEmpty()) {
        error = msg::sim::badListen(text.toStdString());
        return std::nullopt;
    }
    // setAddress wants the bare address. Brackets come off just as a pair, so the host "[::1"
    // keeps its own and is refused below.
    if (host.startsWith('[') && host.endsWith(']'))
        host = host.mid(1, host.size() - 2);
    ListenAddress result;
    result.port = static_cast<std::uint16_t>(*port);
    // No name is looked up: apart from "localhost", compared in lower case, setAddress takes
    // numeric addresses alone.
    if (host.isEmpty() || host == QLatin1String("localhost"))
        result.address = QHostAddress(QHostAddress::LocalHost);
    else if (!result.address.setAddress(host)) {
        error = msg::sim::badListenHost(host.toStdString());
        return std::nullopt;
    }
    return result;
}

ParseResult parseArguments(const QStringList &arguments) {
    Parser p;
    // parse() returns false on an error, where process() would end the program, so the caller gets
    // the reason as a result.
    if (!p.qt.parse(arguments))
        return failure(p.qt.errorText().toStdString());
    // Answered before the listeners are required, so --help works alone. An unknown option beside
    // it has already failed above.
    if (p.qt.isSet(p.help)) {
        ParseResult r;
        r.status = ParseResult::Status::Help;
        r.text = p.qt.helpText().toStdString();
        return r;
    }
    if (!p.qt.positionalArguments().isEmpty())
        return failure(
            msg::sim::unexpectedArgument(p.qt.positionalArguments().first().toStdString()));

    ParseResult r;
    std::string error;
    if (!readListeners(p, r.options, error) || !readFaults(p, r.options.faults, error) ||
        !readLimits(p, r.options.limits, error))
        return failure(error);
    r.options.jsonl = p.qt.isSet(p.jsonl);
    // The upper bound is that of the int it is kept in. Left out, the optional stays empty and
    // sets no such end.
    if (!readInteger(p, p.exitAfter, "--exit-after-connections", 1, std::numeric_limits<int>::max(),
                     "a count of 1 or more", r.options.exitAfterConnections, error))
        return failure(error);
    // Set last: until here the result carries the default status, Error.
    r.status = ParseResult::Status::Run;
    return r;
}

} // namespace sim
