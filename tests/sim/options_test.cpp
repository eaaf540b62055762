/*
 * Checks how the simulator's command line and laser file become settings and listeners. The option
 * tests feed tables of arguments to the parsers and compare the values or the refusal that comes
 * back. The laser file tests write a file into a temporary directory, name it in SimOptions and
 * let planListeners turn it into listeners, notes or an error text. The refusals are told apart by
 * words in that text, so rewording a message means changing the expectations here. The temporary
 * directory removes its files when the test ends.
 */
#include "tests/support/file_images.h"
#include "tools/orvendel-sim/listener_plan.h"
#include "tools/orvendel-sim/sim_options.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace sim;

// A port alone, or after a bare colon, means the loopback address, and port 0 is accepted.
// localhost passes as a name, while controller.lab is refused.
TEST(SimOptions, ListenAddresses) {
    const struct {
        const char *text;
        const char *address; // nullptr: rejected
        int port;
    } table[] = {
        {"127.0.0.1:0", "127.0.0.1", 0},
        {"5000", "127.0.0.1", 5000},
        {":5000", "127.0.0.1", 5000},
        {"localhost:1", "127.0.0.1", 1},
        {"[::1]:7", "::1", 7},
        {"0.0.0.0:65535", "0.0.0.0", 65535},
        {"10.1.2.3:80", "10.1.2.3", 80},
        {"127.0.0.1:65536", nullptr, 0},
        {"127.0.0.1:-1", nullptr, 0},
        {"127.0.0.1:", nullptr, 0},
        {"127.0.0.1:abc", nullptr, 0},
        {"controller.lab:5000", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.text);
        // Fresh for each row, so that a message left by an earlier refusal cannot satisfy the
        // check that this one gave a reason.
        std::string error;
        const auto parsed = parseListenAddress(QString::fromUtf8(row.text), error);
        if (!row.address) {
            EXPECT_FALSE(parsed.has_value());
            EXPECT_FALSE(error.empty());
            // A rejected row must not reach the lines below, which read the address and port out
            // of the optional.
            continue;
        }
        ASSERT_TRUE(parsed.has_value()) << error;
        EXPECT_EQ(parsed->address, QHostAddress(QString::fromUtf8(row.address)));
        EXPECT_EQ(parsed->port, row.port);
    }
}

TEST(SimOptions, CommandLine) {
    const ParseResult run =
        parseArguments({"orvendel-sim", "--listen", "127.0.0.1:0", "--listen", "7000",
                        "--dds-clock", "1000", "--jsonl", "--close-after", "5", "--accept-delay",
                        "20", "--close-delay", "30", "--exit-after-connections", "3"});
    ASSERT_EQ(run.status, ParseResult::Status::Run) << run.text;
    EXPECT_EQ(run.options.listens.size(), 2u);
    EXPECT_EQ(run.options.ddsClockMHz, 1000.0);
    EXPECT_TRUE(run.options.jsonl);
    EXPECT_EQ(run.options.faults.closeAfter, 5u);
    EXPECT_EQ(run.options.faults.acceptDelayMs, 20);
    EXPECT_EQ(run.options.faults.closeDelayMs, 30);
    EXPECT_EQ(run.options.exitAfterConnections, 3);
    EXPECT_FALSE(run.options.faults.resetAfterRead);
    EXPECT_FALSE(run.options.limits.maxConnections.has_value()); // the descriptor limit decides
    // The option is absent from the command line above, so this is its default.
    EXPECT_EQ(run.options.limits.idleTimeoutMs, 60000);

    const ParseResult limited =
        parseArguments({"orvendel-sim", "--listen", "0", "--max-connections", "8", "--idle-timeout",
                        "0", "--reset-after-read", "--close-delay", "5"});
    ASSERT_EQ(limited.status, ParseResult::Status::Run) << limited.text;
    EXPECT_EQ(limited.options.limits.maxConnections, 8);
    // 0 is accepted and kept as 0, unlike the -1 in the refused list. --close-delay goes along
    // with --reset-after-read here, though it is refused beside --refuse or --stall.
    EXPECT_EQ(limited.options.limits.idleTimeoutMs, 0);
    EXPECT_TRUE(limited.options.faults.resetAfterRead);

    const ParseResult help = parseArguments({"orvendel-sim", "--help"});
    EXPECT_EQ(help.status, ParseResult::Status::Help);
    for (const char *option :
         {"--listen", "--laser-file", "--dds-clock", "--jsonl", "--refuse", "--stall",
          "--close-after", "--accept-delay", "--close-delay", "--exit-after-connections",
          "--reset-after-read", "--max-connections", "--idle-timeout"})
        EXPECT_NE(help.text.find(option), std::string::npos) << option;

    // The first two lines lack a listener. The others carry --listen 0, which the case above shows
    // to be accepted, so their refusal must come from what follows it: a value out of range or not
    // a number, two options that exclude each other, an unknown option or a stray word.
    const std::vector<QStringList> refused = {
        {"orvendel-sim"},
        {"orvendel-sim", "--jsonl"},
        {"orvendel-sim", "--listen", "0", "--dds-clock", "0"},
        {"orvendel-sim", "--listen", "0", "--dds-clock", "nan"},
        {"orvendel-sim", "--listen", "0", "--refuse", "--stall"},
        {"orvendel-sim", "--listen", "0", "--stall", "--close-after", "3"},
        {"orvendel-sim", "--listen", "0", "--close-after", "-1"},
        {"orvendel-sim", "--listen", "0", "--accept-delay", "600001"},
        {"orvendel-sim", "--listen", "0", "--close-delay", "600001"},
        {"orvendel-sim", "--listen", "0", "--close-delay", "-1"},
        {"orvendel-sim", "--listen", "0", "--refuse", "--close-delay", "20"},
        {"orvendel-sim", "--listen", "0", "--stall", "--close-delay", "20"},
        {"orvendel-sim", "--listen", "0", "--exit-after-connections", "0"},
        {"orvendel-sim", "--listen", "0", "--refuse", "--reset-after-read"},
        {"orvendel-sim", "--listen", "0", "--stall", "--reset-after-read"},
        {"orvendel-sim", "--listen", "0", "--max-connections", "0"},
        {"orvendel-sim", "--listen", "0", "--max-connections", "1000001"},
        {"orvendel-sim", "--listen", "0", "--max-connections", "many"},
        {"orvendel-sim", "--listen", "0", "--idle-timeout", "-1"},
        {"orvendel-sim", "--listen", "0", "--idle-timeout", "86400001"},
        {"orvendel-sim", "--listen", "0", "--bogus"},
        {"orvendel-sim", "--listen", "0", "stray"},
    };
    for (const QStringList &args : refused) {
        const ParseResult r = parseArguments(args);
        EXPECT_EQ(r.status, ParseResult::Status::Error) << args.join(' ').toStdString();
        EXPECT_FALSE(r.text.empty());
    }
}

namespace {

struct LaserSpec {
    const char *name;
    const char *host;
    int port;
    double clock;
};

// Writes a laser file of `size` bytes: the four records, cut or padded.
std::string writeLaserFile(const QTemporaryDir &dir, const LaserSpec (&lasers)[4],
                           qsizetype size = LASER_FILE_SIZE) {
    LaserProperty records[4];
    for (int i = 0; i < 4; ++i)
        records[i] = testsupport::laserRecord(lasers[i].name, lasers[i].host, lasers[i].port,
                                              lasers[i].clock);
    QByteArray bytes = testsupport::laserFileImage(records);
    bytes.resize(size, 'x');
    // The name is the same on each call and Truncate empties the old content, so a second call in
    // one directory replaces the first file. A test that writes several must plan from one before
    // writing the next.
    const QString path = dir.filePath("lasers.laser");
    QFile file(path);
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns a string.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is closed, and its buffer written out, when the function returns, so the caller
    // finds it complete.
    file.write(bytes);
    return path.toStdString();
}

// The second record's host and the fourth's clock of 0 are the two things here that bring a note.
// Port 0 stands twice and is no clash.
const LaserSpec GOOD[4] = {{"Cooler", "127.0.0.1", 50101, 1000.0},
                           {"Repumper", "10.0.0.5", 50102, 500.0},
                           {"Probe", "localhost", 0, 1000.0},
                           {"Twenty chars exactly", "", 0, 0.0}};

} // namespace

TEST(SimLaserFile, FourListenersOnLoopbackWithNamesAndClocks) {
    QTemporaryDir dir;
    SimOptions options;
    options.laserFile = writeLaserFile(dir, GOOD);
    // Comes from the option and not from the file, so it must follow the four lasers as the fifth
    // listener and carry no laser number.
    options.listens.push_back({QHostAddress(QHostAddress::LocalHost), 0});
    const ListenerPlan plan = planListeners(options);
    ASSERT_TRUE(plan.error.empty()) << plan.error;
    ASSERT_EQ(plan.listeners.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        const ListenerConfig &l = plan.listeners[static_cast<std::size_t>(i)];
        EXPECT_EQ(l.address, QHostAddress(QHostAddress::LocalHost));
        EXPECT_EQ(l.label.index, i);
        EXPECT_EQ(l.label.laser, i);
    }
    EXPECT_EQ(plan.listeners[0].port, 50101);
    EXPECT_EQ(plan.listeners[1].label.laserName, "Repumper");
    EXPECT_EQ(plan.listeners[1].clockMHz, 500.0);
    EXPECT_EQ(plan.listeners[3].label.laserName,
              "Twenty chars exactly"); // no zero byte in the field
    // The file's clock of 0.0 must arrive as no value, not as a clock of zero.
    EXPECT_FALSE(plan.listeners[3].clockMHz.has_value());
    EXPECT_FALSE(plan.listeners[4].label.laser.has_value());

    ASSERT_EQ(plan.notes.size(), 2u);
    EXPECT_EQ(plan.notes[0], "laser 1 \"Repumper\" names host \"10.0.0.5\"; the simulator "
                             "listens on 127.0.0.1 instead");
    EXPECT_NE(plan.notes[1].find("laser 3"), std::string::npos);
}

TEST(SimLaserFile, RefusedFiles) {
    QTemporaryDir dir;
    // A file that is too short is reported with its own size, a longer one just as more than 352
    // bytes, so 353 and 100000 expect the same words.
    const struct {
        qsizetype size;
        const char *reason;
    } sizes[] = {{0, "0 bytes"},
                 {351, "351 bytes"},
                 {353, "more than 352 bytes"},
                 {100000, "more than 352"}};
    for (const auto &row : sizes) {
        SimOptions options;
        options.laserFile = writeLaserFile(dir, GOOD, row.size);
        const ListenerPlan plan = planListeners(options);
        EXPECT_NE(plan.error.find(row.reason), std::string::npos) << plan.error;
        EXPECT_NE(plan.error.find("exactly 352 bytes"), std::string::npos);
        EXPECT_TRUE(plan.listeners.empty());
    }

    SimOptions missing;
    missing.laserFile = dir.filePath("none.laser").toStdString();
    EXPECT_NE(planListeners(missing).error.find("cannot be read"), std::string::npos);

    // A pipe is refused without being opened: opening it would wait for a writer.
    const QByteArray fifo = QFile::encodeName(dir.filePath("pipe.laser"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // If the pipe were opened after all, this test would hang instead of failing.
    SimOptions pipe;
    pipe.laserFile = fifo.toStdString();
    EXPECT_NE(planListeners(pipe).error.find("cannot be read"), std::string::npos);

    // A and C share port 6000, and the message must give both by their index in the file, counted
    // from 0.
    const LaserSpec samePort[4] = {
        {"A", "", 6000, 1000}, {"B", "", 6001, 1000}, {"C", "", 6000, 1000}, {"D", "", 0, 1000}};
    SimOptions clash;
    clash.laserFile = writeLaserFile(dir, samePort);
    EXPECT_NE(planListeners(clash).error.find("lasers 0 and 2 both use port 6000"),
              std::string::npos);

    // Two ports are out of range, 70000 for laser 1 and -5 for laser 3; the message is expected to
    // name the first.
    const LaserSpec badPort[4] = {
        {"A", "", 0, 1000}, {"B", "", 70000, 1000}, {"C", "", 0, 1000}, {"D", "", -5, 1000}};
    SimOptions bad;
    bad.laserFile = writeLaserFile(dir, badPort);
    EXPECT_NE(planListeners(bad).error.find("port 70000 is outside 0 to 65535"), std::string::npos);
}

TEST(SimLaserFile, DeeplyNestedJsonFileIsRefusedAtItsLine) {
    QTemporaryDir dir;
    // The test needs ORVENDEL_SOURCE_DIR in its environment. Unset, it reads as empty and the path
    // becomes /examples/demo.json at the root of the file system.
    const QString demo = qEnvironmentVariable("ORVENDEL_SOURCE_DIR") + "/examples/demo.json";
    SimOptions options;
    options.laserFile = dir.filePath("nested.json").toStdString();
    testsupport::writeBytes(QString::fromStdString(options.laserFile),
                            testsupport::deeplyNestedLaserJson(testsupport::readBytes(demo)));
    const ListenerPlan plan = planListeners(options);
    EXPECT_NE(plan.error.find(testsupport::kDeeplyNestedRefusal), std::string::npos) << plan.error;
    EXPECT_TRUE(plan.listeners.empty());
}

TEST(SimLaserFile, NamesAndHostsFromTheFileAreMadePrintable) {
    QTemporaryDir dir;
    // In notes and errors a control character becomes a backslash, an x and two upper-case hex
    // digits: the line feed turns into \x0A, the carriage return into \x0D, the tab into \x09. The
    // listener's label keeps the raw name.
    const LaserSpec lasers[4] = {{"Cool\ner", "10.0.0\r.9", 0, 1000.0},
                                 {"B", "", 0, 1000.0},
                                 {"Tab\there", "", 0, 0.0},
                                 {"D", "", 0, 1000.0}};
    SimOptions options;
    options.laserFile = writeLaserFile(dir, lasers);
    const ListenerPlan plan = planListeners(options);
    ASSERT_TRUE(plan.error.empty()) << plan.error;
    // The whole vector is compared, so the notes must come in the order of the records, and B and
    // D, with an empty host and a clock of 1000, must add none.
    EXPECT_EQ(plan.notes, (std::vector<std::string>{
                              "laser 0 \"Cool\\x0Aer\" names host \"10.0.0\\x0D.9\"; the simulator "
                              "listens on 127.0.0.1 instead",
                              "laser 2 \"Tab\\x09here\": DDS clock 0.000000 MHz is not usable; DDS "
                              "frequencies are not decoded"}));
    EXPECT_EQ(plan.listeners[0].label.laserName, "Cool\ner"); // as the file holds it

    const LaserSpec badPort[4] = {
        {"A\x1b[2J", "", 70000, 1000}, {"B", "", 0, 1000}, {"C", "", 0, 1000}, {"D", "", 0, 1000}};
    SimOptions bad;
    bad.laserFile = writeLaserFile(dir, badPort);
    EXPECT_EQ(planListeners(bad).error, "laser 0 \"A\\x1B[2J\": port 70000 is outside 0 to 65535");
}
