// The controller simulator as a child process of a test.
//
// Starts bin/orvendel-sim (ORVENDEL_BIN_DIR) in JSON Lines mode, reads the
// port of each listener from its "listening" lines, and collects every line it
// prints for the test to inspect. The destructor stops it.
//
//   testsupport::SimProcess sim({"--dds-clock", "1000"});
//   ASSERT_TRUE(sim.start()) << sim.diagnostics();
//   const quint16 port = sim.port(0);
//   ... connect to 127.0.0.1:port, write, close ...
//   ASSERT_TRUE(sim.waitForConnectionClosed());
//   const QList<QJsonObject> cmds = sim.commands(); // cmds[0]["name"] == "clearEvents"
//
// Arguments: "--jsonl" is always passed; "--listen 127.0.0.1:0" is passed as
// well unless the extra arguments contain --listen or --laser-file.
//
// What the lines hold (see orvendel-sim --help): every object has "kind"
// (listening, ready, note, open, command, error, close, model, state,
// stopped). Command objects have "conn", "listener", "offset", "event" (bool:
// came behind 0xC1), "opcode" (number), "name" (e.g. "setFreq"), "hex"
// ("C1 A5 00 00 00 00 18") and the decoded fields ("word", "freqMHz", ...).
//
// Every wait spins the Qt event loop (so the test's own asynchronous sockets
// keep working) and gives up after its timeout in milliseconds.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace testsupport {

class SimProcess {
  public:
    explicit SimProcess(QStringList extraArgs = {});
    ~SimProcess(); // SIGTERM, then kill if it does not end
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // Before start(): the simulator runs with this many descriptors at most
    // (its RLIMIT_NOFILE, soft and hard), as on a host with a low limit.
    void setDescriptorLimit(int descriptors);

    // Starts the simulator and waits for its "ready" line. False when it could
    // not start or ended first (see diagnostics()).
    bool start(int timeoutMs = 10000);

    // Port of listener `index` in the order the simulator listed them (for a
    // laser file: laser 0 to 3, then the --listen ones). 0 if there is none.
    quint16 port(int index = 0) const;
    int listenerCount() const;

    QList<QJsonObject> lines() const { return lines_; } // every JSON line so far
    QList<QJsonObject> linesOfKind(const QString &kind) const;
    QList<QJsonObject> commands() const { return linesOfKind("command"); }
    QList<QJsonObject> commandsOfConnection(int conn) const;
    QList<QJsonObject> errors() const { return linesOfKind("error"); }
    QList<QJsonObject> modelChanges() const { return linesOfKind("model"); }
    // "hex" of every command line, in order: handy for byte-exact comparisons.
    QStringList commandHex() const;

    // Waits until at least `count` lines of a kind (or matching) have arrived.
    bool waitForCommands(int count, int timeoutMs = 5000);
    bool waitForConnectionClosed(int count = 1, int timeoutMs = 5000);
    bool waitForKind(const QString &kind, int count = 1, int timeoutMs = 5000);
    bool waitForLine(const std::function<bool(const QJsonObject &)> &match, int timeoutMs = 5000);

    // Waits for the simulator to end by itself (e.g. --exit-after-connections).
    bool waitForFinished(int timeoutMs = 5000);
    // Asks it to end (SIGTERM) and waits. True when it ended cleanly with status 0.
    bool stop(int timeoutMs = 5000);
    bool running() const;
    int exitCode() const { return process_->exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process_->exitStatus(); }

    QString stderrText();
    // Standard error, lines that were not JSON, and the start failure if any.
    QString diagnostics();

  private:
    bool waitUntil(const std::function<bool()> &done, int timeoutMs);
    int countOfKind(const QString &kind) const;
    void drain();

    QStringList args_;
    std::unique_ptr<QProcess> process_;
    QList<QJsonObject> lines_;
    QStringList otherLines_;
    QString failure_;
    QByteArray stderr_;
};

} // namespace testsupport
