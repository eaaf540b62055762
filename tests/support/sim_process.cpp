/*
 * Runs the simulator as a child process and turns each line of its standard output into a JSON
 * object that tests can query. The public waits, and the wait for readiness in start(), all go
 * through waitUntil(), which drains the output, tests a condition and then spins an event loop
 * until something happens. The queries look only at lines already drained, so new output shows up
 * in them only after a wait. Lines that are not JSON objects are kept apart for diagnostics().
 */
#include "tests/support/sim_process.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>
#include <algorithm>
#include <sys/resource.h>

namespace testsupport {

namespace {

constexpr int MAX_LINES = 200000;        // beyond this a runaway simulator's lines are dropped
constexpr qint64 MAX_LINE_BYTES = 65536; // no line of the simulator comes near this
constexpr int POLL_MS = 50;              // longest single pause of a wait

QString simulatorPath() {
    return qEnvironmentVariable("ORVENDEL_BIN_DIR") + QStringLiteral("/orvendel-sim");
}

} // namespace

SimProcess::SimProcess(QStringList extraArgs) : process_(std::make_unique<QProcess>()) {
    args_ << QStringLiteral("--jsonl");
    // Port 0 lets the system pick a free port, which port() later reads from the output. Whole
    // arguments are compared, so an option and its value must be separate entries.
    if (!extraArgs.contains(QStringLiteral("--listen")) &&
        !extraArgs.contains(QStringLiteral("--laser-file")))
        args_ << QStringLiteral("--listen") << QStringLiteral("127.0.0.1:0");
    args_ << extraArgs;
}

// Blocks for at most about 4 s: 3 s after SIGTERM, then 1 s after the kill.
SimProcess::~SimProcess() {
    if (!running())
        return;
    process_->terminate();
    if (!process_->waitForFinished(3000)) {
        process_->kill();
        process_->waitForFinished(1000);
    }
}

void SimProcess::setDescriptorLimit(int descriptors) {
    // Captured by value below, because the modifier runs only once start() forks, after this
    // function has returned.
    const rlimit limit{static_cast<rlim_t>(descriptors), static_cast<rlim_t>(descriptors)};
    // Runs in the child between fork and exec: setrlimit is safe there.
    process_->setChildProcessModifier([limit] { ::setrlimit(RLIMIT_NOFILE, &limit); });
}

bool SimProcess::start(int timeoutMs) {
    if (qEnvironmentVariableIsEmpty("ORVENDEL_BIN_DIR")) {
        failure_ = QStringLiteral("ORVENDEL_BIN_DIR is not set");
        return false;
    }
    process_->start(simulatorPath(), args_);
    if (!process_->waitForStarted(timeoutMs)) {
        failure_ =
            QStringLiteral("cannot start %1: %2").arg(simulatorPath(), process_->errorString());
        return false;
    }
    // This wait gets the full timeoutMs again, after the one for the process start. It also stops
    // when the process ends, so its result alone does not prove readiness and the count is checked
    // again.
    const bool ready =
        waitUntil([this] { return countOfKind("ready") > 0 || !running(); }, timeoutMs);
    if (countOfKind("ready") > 0)
        return true;
    failure_ = ready ? QStringLiteral("the simulator ended before it was ready")
                     : QStringLiteral("no ready line within %1 ms").arg(timeoutMs);
    return false;
}

// Listeners count from 0: with a single "listening" line, index 1 gives 0.
quint16 SimProcess::port(int index) const {
    const QList<QJsonObject> listening = linesOfKind("listening");
    if (index < 0 || index >= listening.size())
        return 0;
    return static_cast<quint16>(listening[index].value("port").toInt());
}

int SimProcess::listenerCount() const {
    return countOfKind("listening");
}

QList<QJsonObject> SimProcess::linesOfKind(const QString &kind) const {
    QList<QJsonObject> found;
    for (const QJsonObject &line : lines_)
        if (line.value("kind").toString() == kind)
            found << line;
    return found;
}

QList<QJsonObject> SimProcess::commandsOfConnection(int conn) const {
    QList<QJsonObject> found;
    for (const QJsonObject &line : linesOfKind("command"))
        if (line.value("conn").toInt() == conn)
            found << line;
    return found;
}

QStringList SimProcess::commandHex() const {
    QStringList hex;
    for (const QJsonObject &line : linesOfKind("command"))
        hex << line.value("hex").toString();
    return hex;
}

int SimProcess::countOfKind(const QString &kind) const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&kind](const QJsonObject &l) {
            return l.value("kind").toString() == kind;
        }));
}

bool SimProcess::waitForCommands(int count, int timeoutMs) {
    return waitForKind(QStringLiteral("command"), count, timeoutMs);
}

bool SimProcess::waitForConnectionClosed(int count, int timeoutMs) {
    return waitForKind(QStringLiteral("close"), count, timeoutMs);
}

bool SimProcess::waitForKind(const QString &kind, int count, int timeoutMs) {
    // Counts from the start of the process, not from this call: with two commands already in, a
    // count of 3 waits for one more.
    return waitUntil([&] { return countOfKind(kind) >= count; }, timeoutMs);
}

bool SimProcess::waitForLine(const std::function<bool(const QJsonObject &)> &match, int timeoutMs) {
    // Each pass rescans all lines, earlier ones included, so `match` may see the same line many
    // times and should have no side effects.
    return waitUntil([&] { return std::any_of(lines_.begin(), lines_.end(), match); }, timeoutMs);
}

bool SimProcess::waitForFinished(int timeoutMs) {
    return waitUntil([this] { return !running(); }, timeoutMs);
}

bool SimProcess::stop(int timeoutMs) {
    if (running())
        process_->terminate();
    if (!waitForFinished(timeoutMs))
        return false;
    // An end by an unhandled signal is a CrashExit and gives false.
    return process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0;
}

bool SimProcess::running() const {
    return process_->state() != QProcess::NotRunning;
}

QString SimProcess::stderrText() {
    // Reading empties QProcess's buffer, so the bytes are accumulated and repeated calls return
    // the whole text.
    stderr_ += process_->readAllStandardError();
    return QString::fromUtf8(stderr_);
}

QString SimProcess::diagnostics() {
    QString text = failure_.isEmpty() ? QString() : failure_ + "\n";
    text += stderrText();
    if (!otherLines_.isEmpty())
        text += "\nother output:\n" + otherLines_.join('\n');
    return text;
}

bool SimProcess::waitUntil(const std::function<bool()> &done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Draining and testing come before the deadline check, so even a timeout of 0 tests the
        // condition once against fresh output.
        drain();
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer tick;
        tick.setSingleShot(true);
        QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(process_.get(), &QProcess::readyReadStandardOutput, &loop,
                         &QEventLoop::quit);
        QObject::connect(process_.get(), &QProcess::finished, &loop, &QEventLoop::quit);
        // With 120 ms left and no output, the pauses are about 50, 50 and 20 ms. The tick also
        // lets conditions that no process signal announces be tested again.
        tick.start(static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, POLL_MS)));
        loop.exec();
    }
}

void SimProcess::drain() {
    // A line still lacking its newline stays buffered, so half an object is not parsed.
    while (process_->canReadLine()) {
        const QByteArray line = process_->readLine(MAX_LINE_BYTES).trimmed();
        // Beyond the limit lines are still read, only not stored, so the loop can empty the
        // buffer.
        if (line.isEmpty() || lines_.size() >= MAX_LINES)
            continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        // Valid JSON that is not an object, such as an array, counts as other output.
        if (error.error == QJsonParseError::NoError && doc.isObject())
            lines_ << doc.object();
        else
            otherLines_ << QString::fromUtf8(line);
    }
}

} // namespace testsupport
