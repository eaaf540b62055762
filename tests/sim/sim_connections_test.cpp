// The simulator's connections as a program sees them: a cap on how many are
// open, idle ones closed, the listener resting when descriptors run out, and
// a RAM load served all the while.
#include "platform/posix/unique_fd.h"
#include "tests/sim/hex.h"
#include "tests/support/sim_process.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTcpSocket>
#include <algorithm>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

using testsupport::SimProcess;

namespace {

constexpr int WAIT_MS = 5000;
// A RAM load queued behind idle connections is served once they time out:
// a generous bound, not a speed target.
constexpr int QUEUED_LOAD_WAIT_MS = 20000;
constexpr int IDLE_TIMEOUT_MS = 300;

sockaddr_in loopback(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Connections that never send a byte, opened without waiting for the
// simulator to accept them.
std::vector<UniqueFd> holdIdle(quint16 port, int count) {
    std::vector<UniqueFd> held;
    const sockaddr_in address = loopback(port);
    for (int i = 0; i < count; ++i) {
        UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        EXPECT_TRUE(fd.valid());
        ::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address);
        held.push_back(std::move(fd));
    }
    return held;
}

// The worked RAM load as the core sends it: write, end our stream, and wait
// for the simulator's end of stream. True when it ended its side cleanly.
bool loadAndWaitForClose(quint16 port, int timeoutMs) {
    const UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = loopback(port);
    const QByteArray bytes = qFromHex(ramLoadHex());
    if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::send(fd.get(), bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) !=
            bytes.size() ||
        ::shutdown(fd.get(), SHUT_WR) != 0)
        return false;
    pollfd readable{fd.get(), POLLIN, 0};
    char byte;
    return ::poll(&readable, 1, timeoutMs) == 1 && ::recv(fd.get(), &byte, 1, 0) == 0;
}

// The most connections the simulator's lines show open at once.
int mostOpenAtOnce(const SimProcess &sim) {
    int open = 0;
    int most = 0;
    for (const QJsonObject &line : sim.lines()) {
        const QString kind = line["kind"].toString();
        open += kind == "open" ? 1 : kind == "close" ? -1 : 0;
        most = std::max(most, open);
    }
    return most;
}

QStringList ramLoadHexList() {
    QStringList list;
    for (const std::string &c : RAM_LOAD_COMMANDS)
        list << QString::fromStdString(c);
    return list;
}

QStringList closeReasons(const SimProcess &sim) {
    QStringList reasons;
    for (const QJsonObject &close : sim.linesOfKind("close"))
        reasons << close["reason"].toString();
    return reasons;
}

QStringList notes(const SimProcess &sim) {
    QStringList texts;
    for (const QJsonObject &note : sim.linesOfKind("note"))
        texts << note["text"].toString();
    return texts;
}

// A RAM load queued behind the idle connections is served whole and ends
// cleanly.
void expectLoadServed(SimProcess &sim) {
    ASSERT_TRUE(loadAndWaitForClose(sim.port(0), QUEUED_LOAD_WAIT_MS))
        << sim.diagnostics().toStdString();
    ASSERT_TRUE(sim.waitForLine([](const QJsonObject &l) {
        return l["kind"] == "close" && l["reason"] == "peer closed";
    })) << sim.diagnostics().toStdString();
    EXPECT_EQ(sim.commandHex(), ramLoadHexList());
}

} // namespace

// 64 descriptors leave 31 connections for the one listener: the idle ones
// beyond fill the backlog, and a RAM load behind them is served as idle ones
// time out, without the simulator ever running out of descriptors.
TEST(SimConnections, ALoadIsServedBehindMoreIdleConnectionsThanDescriptors) {
    SimProcess sim({"--dds-clock", "1000", "--idle-timeout", QString::number(IDLE_TIMEOUT_MS)});
    sim.setDescriptorLimit(64);
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    const std::vector<UniqueFd> idle = holdIdle(sim.port(0), 70);
    ASSERT_TRUE(sim.waitForKind("open", 31)) << sim.diagnostics().toStdString();

    expectLoadServed(sim);
    EXPECT_EQ(mostOpenAtOnce(sim), 31);
    EXPECT_TRUE(closeReasons(sim).contains("idle timeout"));
    EXPECT_TRUE(notes(sim).isEmpty()); // the cap kept it within its descriptors
    EXPECT_TRUE(sim.errors().isEmpty());
    EXPECT_TRUE(sim.running());
}

// A cap above what 40 descriptors allow: accepting fails for want of a
// descriptor, the listener rests instead of trying again at once, and goes
// on accepting when idle connections have made room.
TEST(SimConnections, OutOfDescriptorsTheListenerRestsAndServesLater) {
    SimProcess sim({"--dds-clock", "1000", "--max-connections", "1000", "--idle-timeout",
                    QString::number(IDLE_TIMEOUT_MS)});
    sim.setDescriptorLimit(40);
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    const std::vector<UniqueFd> idle = holdIdle(sim.port(0), 60);
    ASSERT_TRUE(sim.waitForKind("note")) << sim.diagnostics().toStdString();
    EXPECT_EQ(notes(sim).first(), "listener 0: cannot accept (Too many open files); accepting "
                                  "again in 100 ms");

    expectLoadServed(sim);
    EXPECT_LT(mostOpenAtOnce(sim), 40);
    EXPECT_TRUE(sim.errors().isEmpty());
    EXPECT_TRUE(sim.running());
}

// A connection that went quiet after a command is closed, saying why; one
// that keeps sending is not.
TEST(SimConnections, IdleTimeoutClosesAQuietConnection) {
    SimProcess sim({"--idle-timeout", QString::number(IDLE_TIMEOUT_MS)});
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    QTcpSocket quiet;
    quiet.connectToHost(QHostAddress::LocalHost, sim.port(0));
    ASSERT_TRUE(quiet.waitForConnected(WAIT_MS));
    quiet.write(qFromHex("A2"));
    ASSERT_TRUE(quiet.waitForBytesWritten(WAIT_MS));

    QElapsedTimer timer;
    timer.start();
    while (quiet.state() == QAbstractSocket::ConnectedState && timer.elapsed() < WAIT_MS)
        quiet.waitForReadyRead(100);
    EXPECT_NE(quiet.state(), QAbstractSocket::ConnectedState); // the simulator hung up
    ASSERT_TRUE(sim.waitForConnectionClosed()) << sim.diagnostics().toStdString();
    const QJsonObject close = sim.linesOfKind("close").first();
    EXPECT_EQ(close["reason"].toString(), "idle timeout");
    EXPECT_EQ(close["bytes"].toInt(), 1);
    EXPECT_EQ(close["commands"].toInt(), 1);
}
