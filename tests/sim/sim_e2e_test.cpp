// The simulator as a program: started by the SimProcess fixture, talked to
// with plain QTcpSocket clients over loopback.
#include "platform/posix/unique_fd.h"
#include "tests/sim/hex.h"
#include "tests/support/file_images.h"
#include "tests/support/sim_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using testsupport::SimProcess;

namespace {

// Limits a single wait, not a whole test, so a test with several waits can take longer.
constexpr int WAIT_MS = 5000;

// One entry for each command, so a comparison checks the boundaries between commands as well as
// their bytes and order.
QStringList ramLoadHexList() {
    QStringList list;
    for (const std::string &c : RAM_LOAD_COMMANDS)
        list << QString::fromStdString(c);
    return list;
}

// The caller owns the socket and gets it even when connecting failed: the expectation records the
// failure but does not end the test. No event loop runs here, so the waitFor calls do the socket's
// work.
std::unique_ptr<QTcpSocket> connectTo(quint16 port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(socket->waitForConnected(WAIT_MS)) << socket->errorString().toStdString();
    return socket;
}

// write() only fills Qt's own buffer, and the loop moves it on to the kernel. An empty buffer
// therefore does not mean that the simulator has read the bytes.
void writeAll(QTcpSocket &socket, const QByteArray &bytes) {
    socket.write(bytes);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(WAIT_MS))
            break;
    EXPECT_EQ(socket.bytesToWrite(), 0) << socket.errorString().toStdString();
}

// One action's conversation: connect, write, close.
void sendOnce(quint16 port, const QByteArray &bytes) {
    auto socket = connectTo(port);
    writeAll(*socket, bytes);
    socket->disconnectFromHost();
    // With nothing left to send, the disconnect can finish at once, and waiting on a socket that
    // is already unconnected would only fail with a warning.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->waitForDisconnected(WAIT_MS);
}

// The peer hung up on us: wait until the socket notices.
bool waitForPeerClose(QTcpSocket &socket) {
    QElapsedTimer timer;
    timer.start();
    // The socket learns of the close only while it waits, so it waits in short slices. The result
    // of each wait is ignored, because incoming data and a close both end it; the state decides.
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < WAIT_MS)
        socket.waitForReadyRead(100);
    return socket.state() != QAbstractSocket::ConnectedState;
}

} // namespace

TEST(SimEndToEnd, RamLoadIsDecodedAndModelled) {
    SimProcess sim({"--dds-clock", "1000"});
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    ASSERT_EQ(sim.listenerCount(), 1);
    ASSERT_NE(sim.port(0), 0);

    sendOnce(sim.port(0), qFromHex(ramLoadHex()));
    // The simulator is another process, so its lines arrive some time after the client is done.
    // The reads below need this wait first.
    ASSERT_TRUE(sim.waitForConnectionClosed()) << sim.diagnostics().toStdString();

    EXPECT_EQ(sim.commandHex(), ramLoadHexList());
    const QList<QJsonObject> cmds = sim.commands();
    ASSERT_EQ(cmds.size(), 10);
    EXPECT_FALSE(cmds[0]["event"].toBool());
    // Index 6 is setFreq. The six commands before it take 1 + 2 + 3 + 4 + 3 + 3 = 16 bytes, which
    // is the offset expected below.
    EXPECT_TRUE(cmds[6]["event"].toBool());
    EXPECT_EQ(cmds[6]["name"].toString(), "setFreq");
    EXPECT_EQ(cmds[6]["offset"].toInt(), 16);
    EXPECT_EQ(cmds[6]["freqMHz"].toDouble(), 93.75);
    EXPECT_EQ(cmds[7]["divider"].toInt(), 2);

    const QList<QJsonObject> close = sim.linesOfKind("close");
    ASSERT_EQ(close.size(), 1);
    EXPECT_EQ(close[0]["bytes"].toInt(), 30);
    EXPECT_EQ(close[0]["commands"].toInt(), 10);
    EXPECT_EQ(close[0]["reason"].toString(), "peer closed");
    EXPECT_TRUE(sim.errors().isEmpty());

    bool started = false;
    // The model reports other changes too, so the loop looks for a start with eight events: the
    // ten commands less clearEvents and startSeq.
    for (const QJsonObject &m : sim.modelChanges())
        started = started || (m["change"] == "started" && m["events"].toInt() == 8);
    EXPECT_TRUE(started);
    const QList<QJsonObject> states = sim.linesOfKind("state");
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.last()["freqMHz"].toDouble(), 93.75);
    EXPECT_EQ(states.last()["divider"].toInt(), 2);
}

TEST(SimEndToEnd, FlashSaveAndRunOverSeparateConnections) {
    SimProcess sim({"--dds-clock", "1000"});
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    // The event list and the saved slots outlive a connection. The load gives "cleared" and
    // "started", C2 02 gives "saved", and C3 09 gives "invalidSlot". C0 then empties the list, so
    // the eight events that C3 02 loads and starts must come from slot 2.
    sendOnce(sim.port(0), qFromHex(ramLoadHex()));
    sendOnce(sim.port(0), qFromHex("C2 02"));
    sendOnce(sim.port(0), qFromHex("C3 09"));
    sendOnce(sim.port(0), qFromHex("C0"));
    sendOnce(sim.port(0), qFromHex("C3 02"));
    // The fixture's count covers the connections since the simulator began, so all five sends are
    // awaited together.
    ASSERT_TRUE(sim.waitForConnectionClosed(5)) << sim.diagnostics().toStdString();

    QStringList changes;
    for (const QJsonObject &m : sim.modelChanges())
        changes << m["change"].toString();
    EXPECT_EQ(changes, (QStringList{"cleared", "started", "saved", "invalidSlot", "cleared",
                                    "loaded", "started"}));
    // The last change is the start after the load from slot 2, and it has the full eight events
    // again.
    EXPECT_EQ(sim.modelChanges().last()["events"].toInt(), 8);
    EXPECT_TRUE(sim.running()); // a bad slot number is no reason to stop
}

TEST(SimEndToEnd, SeveralConnectionsAtOnceAreKeptApart) {
    SimProcess sim({"--dds-clock", "1000"});
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    const QByteArray list = qFromHex(ramLoadHex());
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 4; ++i)
        clients.push_back(connectTo(sim.port(0)));
    // Interleave: every client sends a piece that splits a command, in turn.
    int from = 0;
    // The cuts are end positions: the pieces are 9, 10 and 11 bytes long. Cut 9 leaves
    // setCPCurent, at bytes 6 to 9, one byte short, and cut 19 falls inside setFreq at bytes 16 to
    // 22. A buffer shared between connections would mix the halves.
    for (const int cut : {9, 19, 30}) {
        for (auto &c : clients)
            writeAll(*c, list.mid(from, cut - from));
        from = cut;
    }
    for (auto &c : clients)
        c->disconnectFromHost();
    ASSERT_TRUE(sim.waitForConnectionClosed(4)) << sim.diagnostics().toStdString();

    const QList<QJsonObject> opens = sim.linesOfKind("open");
    ASSERT_EQ(opens.size(), 4);
    // Lines of different connections may mix in any order, so the commands are gathered by the id
    // from each "open" line and compared one connection at a time.
    for (const QJsonObject &open : opens) {
        QStringList hex;
        for (const QJsonObject &c : sim.commandsOfConnection(open["conn"].toInt()))
            hex << c["hex"].toString();
        EXPECT_EQ(hex, ramLoadHexList());
    }
    EXPECT_TRUE(sim.errors().isEmpty());
}

TEST(SimEndToEnd, ManyConnectionsOneAfterAnother) {
    SimProcess sim;
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    constexpr int COUNT = 25;
    // Two commands without event markers, so each connection adds two command lines, 50 in all.
    for (int i = 0; i < COUNT; ++i)
        sendOnce(sim.port(0), qFromHex("A1 C6"));
    ASSERT_TRUE(sim.waitForConnectionClosed(COUNT)) << sim.diagnostics().toStdString();
    EXPECT_EQ(sim.commands().size(), 2 * COUNT);
    // A set drops duplicates, so its size equals COUNT only if no connection id was used twice.
    QSet<int> ids;
    for (const QJsonObject &open : sim.linesOfKind("open"))
        ids.insert(open["conn"].toInt());
    EXPECT_EQ(ids.size(), COUNT);
}

TEST(SimEndToEnd, BadInputDropsOnlyItsConnection) {
    SimProcess sim;
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();

    auto bad = connectTo(sim.port(0));
    // Opened before the bad bytes go out, so that it is live when the other connection is dropped.
    auto good = connectTo(sim.port(0));
    // C0 and C1 A1 are decoded, then 0x12 at offset 3 breaks the stream. The two A2 after it must
    // not show up as commands.
    writeAll(*bad, qFromHex("C0 C1 A1 12 A2 A2"));
    EXPECT_TRUE(waitForPeerClose(*bad)); // the simulator hung up on the bad stream
    // The hang-up travels over the socket and the report over the process's output, so seeing the
    // first does not mean that the second has arrived.
    ASSERT_TRUE(sim.waitForKind("error"));
    const QJsonObject error = sim.errors().first();
    EXPECT_EQ(error["what"].toString(), "unknownOpcode");
    EXPECT_EQ(error["offset"].toInt(), 3);
    EXPECT_EQ(error["message"].toString(), "unknown opcode 0x12 at offset 3");

    // The other connection, open all along, is still served, and so are new ones.
    writeAll(*good, qFromHex("C1 A0 01 C4 01"));
    good->disconnectFromHost();
    // Ends inside setFreq, which needs seven bytes with its marker. Offsets start again at 0 on
    // each connection, hence the 0 expected for this error.
    sendOnce(sim.port(0), qFromHex("C1 A5 00 00"));
    ASSERT_TRUE(sim.waitForConnectionClosed(3)) << sim.diagnostics().toStdString();

    const QList<QJsonObject> errors = sim.errors();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[1]["what"].toString(), "cutOff");
    EXPECT_EQ(errors[1]["offset"].toInt(), 0);
    EXPECT_EQ(errors[1]["hex"].toString(), "C1 A5 00 00");
    // The commands before the break and those of the good connection are reported, while the
    // unfinished setFreq adds none.
    EXPECT_EQ(sim.commandHex(), (QStringList{"C0", "C1 A1", "C1 A0 01", "C4 01"}));
    EXPECT_TRUE(sim.running());
}

TEST(SimEndToEnd, RefuseMakesConnectFail) {
    SimProcess sim({"--refuse"});
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    // A refusing listener still announces a port, which gives the client something to connect to.
    ASSERT_NE(sim.port(0), 0);
    EXPECT_TRUE(sim.linesOfKind("listening").first()["refusing"].toBool());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, sim.port(0));
    EXPECT_FALSE(socket.waitForConnected(WAIT_MS));
    // The exact error tells a refusal from a timeout, which would make the wait fail as well.
    EXPECT_EQ(socket.error(), QAbstractSocket::ConnectionRefusedError);
}

TEST(SimEndToEnd, StallLetsTheClientsWritesBlock) {
    SimProcess sim({"--stall"});
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    auto socket = connectTo(sim.port(0));
    // Bytes that no command starts with: were they ever read, the simulator
    // would report them and hang up.
    const QByteArray flood(32 * 1024 * 1024, '\0');
    socket->write(flood);
    // Goes on while the kernel still takes bytes, and ends when 300 ms pass without progress.
    while (socket->waitForBytesWritten(300)) {
    }
    EXPECT_GT(socket->bytesToWrite(), 0); // the kernel buffers are full: writing blocks
    // A hang-up would end the loop above as well, so the state shows that the writes really
    // stalled on an open connection.
    EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);
    // The connection is accepted and announced even though nothing is read from it.
    ASSERT_TRUE(sim.waitForKind("open"));
    EXPECT_TRUE(sim.commands().isEmpty());
    EXPECT_TRUE(sim.errors().isEmpty());
}

TEST(SimEndToEnd, CloseAfterCutsTheConnection) {
    SimProcess sim({"--close-after", "5"});
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    auto socket = connectTo(sim.port(0));
    writeAll(*socket, qFromHex(ramLoadHex()));
    EXPECT_TRUE(waitForPeerClose(*socket));
    ASSERT_TRUE(sim.waitForConnectionClosed()) << sim.diagnostics().toStdString();
    // The limit of 5 bytes covers C0, C1 A1 and the first two bytes of C1 A0 01. The third command
    // lacks its last byte, so it becomes an error and not a command.
    EXPECT_EQ(sim.commandHex(), (QStringList{"C0", "C1 A1"}));
    const QJsonObject close = sim.linesOfKind("close").first();
    EXPECT_EQ(close["reason"].toString(), "close-after");
    // Counts the bytes taken up to the limit, not the 30 that the client sent.
    EXPECT_EQ(close["bytes"].toInt(), 5);
    ASSERT_EQ(sim.errors().size(), 1);
    EXPECT_EQ(sim.errors().first()["hex"].toString(), "C1 A0"); // cut at byte 5
}

TEST(SimEndToEnd, AcceptDelayHoldsNewConnections) {
    SimProcess sim({"--accept-delay", "400"});
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    QElapsedTimer timer;
    // Started before the connect and read once a command is reported. The connect alone proves
    // nothing, since the kernel can complete it before the simulator accepts.
    timer.start();
    sendOnce(sim.port(0), qFromHex("A2"));
    ASSERT_TRUE(sim.waitForCommands(1)) << sim.diagnostics().toStdString();
    // The bound lies 50 ms below the delay to leave room for coarse timers. The upper bound only
    // catches a simulator that hangs.
    EXPECT_GE(timer.elapsed(), 350);
    EXPECT_LT(timer.elapsed(), 4000);
}

namespace {

// Our side of a conversation as the core ends it: write, end the stream,
// then wait for the controller to close its side. The time from our end of
// stream to the controller's close, or nothing when it did not close in time.
std::optional<std::chrono::milliseconds> closeAfterOurEnd(quint16 port, const QByteArray &bytes,
                                                          std::chrono::milliseconds pause) {
    // A plain socket, because the test must end its sending side and still read. The owner closes
    // it on every return path.
    const UniqueFd owner(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int fd = owner.get();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed socket() gives -1, which makes connect fail here too. A partial send counts as
    // failure, and MSG_NOSIGNAL turns a broken pipe into an error instead of a signal that would
    // end the test program.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) !=
            bytes.size())
        return std::nullopt;
    std::this_thread::sleep_for(pause); // the delay counts from the end, not from the connect
    // Taken before the shutdown, so the measured time cannot come out shorter than the real wait.
    const auto ended = std::chrono::steady_clock::now();
    if (::shutdown(fd, SHUT_WR) != 0)
        return std::nullopt;
    pollfd readable{fd, POLLIN, 0};
    char byte;
    // Poll gives 0 on a timeout and -1 on an error. Once readable, only a recv of 0 is an orderly
    // close; a data byte or a reset gives no result.
    if (::poll(&readable, 1, WAIT_MS) != 1 || ::recv(fd, &byte, 1, 0) != 0)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 ended);
}

} // namespace

TEST(SimEndToEnd, CloseDelayHoldsTheCloseAfterTheConversationsEnd) {
    constexpr std::chrono::milliseconds delay{300};
    SimProcess sim({"--close-delay", QString::number(delay.count())});
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    // The 200 ms pause shows where the delay starts. Counted from the connect, only about 100 ms
    // of the 300 would be left after the end of the stream, and the lower bound would fail.
    const auto closed =
        closeAfterOurEnd(sim.port(0), qFromHex(ramLoadHex()), std::chrono::milliseconds(200));
    ASSERT_TRUE(closed.has_value()) << sim.diagnostics().toStdString();
    EXPECT_GE(*closed, delay);
    EXPECT_LT(*closed, std::chrono::milliseconds(WAIT_MS));
    ASSERT_TRUE(sim.waitForConnectionClosed()) << sim.diagnostics().toStdString();
    EXPECT_EQ(sim.commandHex(), ramLoadHexList()); // the whole list, read before the wait
    EXPECT_EQ(sim.linesOfKind("close").first()["reason"].toString(), "peer closed");
    EXPECT_TRUE(sim.errors().isEmpty());
}

TEST(SimEndToEnd, ExitAfterConnectionsEndsCleanly) {
    SimProcess sim({"--exit-after-connections", "2"});
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    sendOnce(sim.port(0), qFromHex("A2"));
    // One connection is below the limit of two, so the program must go on.
    EXPECT_TRUE(sim.running());
    sendOnce(sim.port(0), qFromHex("A2"));
    ASSERT_TRUE(sim.waitForFinished()) << sim.diagnostics().toStdString();
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_EQ(sim.linesOfKind("stopped").first()["reason"].toString(), "served 2 connection(s)");
}

TEST(SimEndToEnd, SigtermEndsCleanly) {
    SimProcess sim;
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    auto idle = connectTo(sim.port(0)); // an open connection does not hold it up
    // Until the simulator has accepted the connection it has nothing to close, and the "close"
    // line expected below might not appear.
    ASSERT_TRUE(sim.waitForKind("open"));
    EXPECT_TRUE(sim.stop());
    EXPECT_EQ(sim.linesOfKind("stopped").first()["reason"].toString(), "signal 15");
    // The open connection gets its own close line, with a reason that sets it apart from a
    // client's hang-up.
    EXPECT_EQ(sim.linesOfKind("close").first()["reason"].toString(), "shutdown");
}

namespace {

const char *const LAB_LASERS[] = {"Cooler", "Repumper", "Probe", "Raman"};

// A laser file whose four lasers all take free ports.
QString writeLaserFile(const QTemporaryDir &dir, const char *const (&names)[4] = LAB_LASERS) {
    const char *hosts[] = {"127.0.0.1", "192.168.7.20", "localhost", ""};
    // The third laser's clock differs, so a listener that used another laser's clock would give a
    // wrong frequency.
    const double clocks[] = {1000, 1000, 500, 1000};
    LaserProperty records[4];
    for (int i = 0; i < 4; ++i)
        records[i] = testsupport::laserRecord(names[i], hosts[i], 0, clocks[i]);
    const QByteArray bytes = testsupport::laserFileImage(records);
    const QString path = dir.filePath("lab.laser");
    // The file is flushed and closed when this object goes out of scope, so the data is complete
    // before a caller starts the simulator with the path.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

TEST(SimEndToEnd, LaserFileListenersDecodeWithTheirOwnClock) {
    // Declared before the simulator and so destroyed after it: the directory and its file last as
    // long as the process that uses them.
    QTemporaryDir dir;
    SimProcess sim({"--laser-file", writeLaserFile(dir)});
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    ASSERT_EQ(sim.listenerCount(), 4);
    const QList<QJsonObject> listening = sim.linesOfKind("listening");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(listening[i]["laser"].toInt(), i);
        EXPECT_EQ(listening[i]["host"].toString(), "127.0.0.1");
    }
    EXPECT_EQ(listening[2]["laserName"].toString(), "Probe");
    const QList<QJsonObject> notes = sim.linesOfKind("note");
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0]["text"].toString().contains("192.168.7.20"));

    // The word is 0x18000000 again, 0.09375 of the clock: 93.75 at 1000 MHz, but 46.875 at this
    // laser's 500 MHz.
    sendOnce(sim.port(2), qFromHex("A5 00 00 00 00 18"));
    ASSERT_TRUE(sim.waitForCommands(1)) << sim.diagnostics().toStdString();
    const QJsonObject cmd = sim.commands().first();
    EXPECT_EQ(cmd["laser"].toInt(), 2);
    EXPECT_EQ(cmd["laserName"].toString(), "Probe");
    EXPECT_EQ(cmd["freqMHz"].toDouble(), 46.875); // the same word at a 500 MHz clock
}

TEST(SimEndToEnd, RefusesAWrongSizeLaserFileAndShowsHelp) {
    QTemporaryDir dir;
    const QString path = dir.filePath("short.laser");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte short of the 352 that a laser file must have.
    file.write(QByteArray(351, '\0'));
    // Closed by hand because the object lives on: the bytes could otherwise still sit in its
    // buffer when the simulator opens the file.
    file.close();

    const QString program = qEnvironmentVariable("ORVENDEL_BIN_DIR") + "/orvendel-sim";
    QProcess bad;
    bad.start(program, {"--laser-file", path});
    ASSERT_TRUE(bad.waitForFinished(WAIT_MS));
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_TRUE(bad.readAllStandardError().contains("exactly 352 bytes"));
    // The complaint goes to standard error alone, so a reader of the normal output sees no line at
    // all.
    EXPECT_TRUE(bad.readAllStandardOutput().isEmpty());

    QProcess help;
    help.start(program, {"--help"});
    ASSERT_TRUE(help.waitForFinished(WAIT_MS));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("--exit-after-connections"));
}

TEST(SimEndToEnd, ALaserNameCannotForgeLinesForPeople) {
    QTemporaryDir dir;
    // Windows-1252: 0x80 is the euro sign, 0x81 a byte it leaves undefined.
    const char *const names[] = {"Cool\n[laser 1] conn", "Repumper", "\x1b[2JProbe",
                                 "Raman \x80 \x81"};
    QProcess sim;
    // Started without an output option, the program writes its lines for people.
    sim.start(qEnvironmentVariable("ORVENDEL_BIN_DIR") + "/orvendel-sim",
              {"--laser-file", writeLaserFile(dir, names)});
    QStringList lines;
    QElapsedTimer timer;
    timer.start();
    // Lines are collected until the ready line, which comes last at startup, or until the time is
    // up. A line break in a name would show as an extra entry.
    while (!lines.contains("ready: 4 listener(s)") && timer.elapsed() < WAIT_MS) {
        sim.waitForReadyRead(100);
        while (sim.canReadLine())
            lines << QString::fromUtf8(sim.readLine()).chopped(1);
    }
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(WAIT_MS));

    // The note on laser 1's host, four listening lines, ready: nothing more.
    ASSERT_EQ(lines.size(), 6) << lines.join('|').toStdString();
    // The note comes first, so laser n has its listening line at index n + 1.
    EXPECT_TRUE(lines[0].startsWith("note: laser 1 \"Repumper\""));
    EXPECT_TRUE(lines[1].startsWith("listening 127.0.0.1:"));
    EXPECT_TRUE(lines[1].endsWith(" laser 0 \"Cool\\x0A[laser 1] conn\""));
    EXPECT_TRUE(lines[3].endsWith(" laser 2 \"\\x1B[2JProbe\""));
    // The file's byte 0x80 arrives as a proper euro sign, while the undefined 0x81 is shown as
    // hex, like a control character.
    EXPECT_TRUE(lines[4].endsWith(QString::fromUtf8(" laser 3 \"Raman \u20AC \\x81\"")))
        << lines[4].toStdString();
}

TEST(SimEndToEnd, AFloodOfEventsIsCutAtTheListsCapacity) {
    SimProcess sim;
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    constexpr int FLOOD_EVENTS = 5 * 1000 * 1000; // 10 MB of "C1 A2"
    QByteArray flood;
    flood.reserve(2 * FLOOD_EVENTS);
    for (int i = 0; i < FLOOD_EVENTS; ++i)
        flood.append("\xC1\xA2", 2);
    auto socket = connectTo(sim.port(0));
    socket->write(flood);
    // The simulator hangs up long before the end: writing stops with an error.
    while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(WAIT_MS)) {
    }
    ASSERT_TRUE(sim.waitForConnectionClosed()) << sim.diagnostics().toStdString();
    QJsonObject close = sim.linesOfKind("close").first();
    EXPECT_EQ(close["reason"].toString(), "event list full");
    // The list holds 4096 events. The event that no longer fits is still decoded and reported
    // before the connection is dropped, which makes 4097.
    EXPECT_EQ(close["commands"].toInt(), 4097);
    QList<QJsonObject> full;
    for (const QJsonObject &m : sim.modelChanges())
        if (m["change"] == "full")
            full << m;
    // The overflow is reported once, not for each event still on its way.
    ASSERT_EQ(full.size(), 1);
    EXPECT_EQ(full[0]["text"].toString(),
              "event list full (4096 events); the rest of the connection is dropped");
    EXPECT_EQ(full[0]["events"].toInt(), 4096);
    EXPECT_EQ(sim.commands().size(), 4097);

    // The full list drops the next sender of an event too; a RAM load clears it first.
    sendOnce(sim.port(0), qFromHex("C1 A2 C1 A2"));
    sendOnce(sim.port(0), qFromHex(ramLoadHex()));
    ASSERT_TRUE(sim.waitForConnectionClosed(3)) << sim.diagnostics().toStdString();
    const QList<QJsonObject> closes = sim.linesOfKind("close");
    EXPECT_EQ(closes[1]["reason"].toString(), "event list full");
    EXPECT_EQ(closes[1]["commands"].toInt(), 1);
    EXPECT_EQ(closes[2]["reason"].toString(), "peer closed");
    // The RAM load begins with C0, which empties the list, so its eight events fit.
    EXPECT_EQ(sim.modelChanges().last()["text"].toString(), "sequence started: 8 events");
    EXPECT_TRUE(sim.running());
}
