// orvendelctl load / reset / flash-run / flash-save run as real processes
// against the simulator: bytes on the wire, printed lists, refusal texts and
// exit statuses.
#include "app/core/storage_messages.h"
#include "tests/support/file_images.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/run_program.h"
#include "tests/support/sim_process.h"
#include "tests/support/worked_example.h"

#include <QByteArray>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Lasers of the test file.
constexpr int kSimLaser = 0;         // the simulator, DDS clock 1000 MHz, CP 0/0/0
constexpr int kUnreachableLaser = 1; // a loopback port where nothing listens
constexpr int kBadCpLaser = 2;       // the simulator, charge-pump setting 1 = 10

const std::string kWorkedExample = testsupport::workedExampleText();
const std::string kUnreachableLines = "TCP Connection Error: -2\n"
                                      "Unable To Establish Connection\n"
                                      "Error sending Data\n"
                                      "Error Closing Socket\n"
                                      "No Connection Established\n";
const std::string kReviewHead = "Bad Setting in Sequence. Rabbit not programmed.\n";

using Outcome = testsupport::ProgramRun;

Outcome runCtl(const QStringList &args) {
    return testsupport::runProgram(testsupport::builtProgram(QStringLiteral("orvendelctl")), args);
}

LaserProperty laserAt(const char *name, quint16 port) {
    return testsupport::laserRecord(name, "127.0.0.1", port);
}

class ActionCli : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(sim_.start()) << sim_.diagnostics().toStdString();
        LaserProperty lasers[LASER_COUNT] = {
            laserAt("Sim", sim_.port(0)), laserAt("Nowhere", refusing_.port()),
            laserAt("BadCp", sim_.port(0)), laserAt("Spare", sim_.port(0))};
        lasers[kBadCpLaser].cpSetting1 = 10;
        writeLaserFile(laserFile(), lasers);
    }

    static void writeLaserFile(const QString &path, const LaserProperty (&lasers)[LASER_COUNT]) {
        const QByteArray image = testsupport::laserFileImage(lasers);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(image), image.size());
    }

    QString laserFile() const { return dir_.filePath(QStringLiteral("bench.laser")); }

    QStringList args(const char *verb, int laser, const QStringList &more = {}) const {
        return QStringList{QLatin1String(verb), QStringLiteral("--laser-file"), laserFile(),
                           QStringLiteral("--laser"), QString::number(laser)} +
               more;
    }

    // What the simulator received over exactly `connections` conversations.
    std::string received(int connections = 1) {
        EXPECT_TRUE(sim_.waitForConnectionClosed(connections)) << sim_.diagnostics().toStdString();
        std::string text;
        for (const QString &hex : sim_.commandHex())
            text += hex.toStdString() + '\n';
        return text;
    }

    // Proves that nothing reached the simulator before: a reset sent now must
    // be the first and only conversation it saw.
    void expectNothingSentEarlier() {
        ASSERT_EQ(runCtl(args("reset", kSimLaser)).exitCode, 0);
        EXPECT_EQ(received(1), "A1\n");
        EXPECT_EQ(sim_.linesOfKind(QStringLiteral("open")).size(), 1);
    }

    QTemporaryDir dir_;
    testsupport::SimProcess sim_{{"--dds-clock", "1000"}};
    testsupport::RefusingLoopbackPort refusing_; // the unreachable laser's port
};

TEST_F(ActionCli, LoadWritesTheWorkedExampleQuietly) {
    const Outcome o = runCtl(args("load", kSimLaser, {"--mode", "const", "--freq", "3000"}));
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(received(), kWorkedExample);
}

TEST_F(ActionCli, LoadVerbosePrintsWhatItWrites) {
    const Outcome o = runCtl(args("load", kSimLaser,
                                  {"--verbose", "--mode", "dds-scan", "--freq", "3500",
                                   "--end-freq", "3000", "--scan-time", "100"}));
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, received());
    EXPECT_NE(o.out.find("\nC1 AA 01 FB FF FF FF 01 00 64 00 00 00\nC4 01\n"), std::string::npos)
        << o.out;
}

TEST_F(ActionCli, DryRunPrintsTheListAndConnectsToNothing) {
    const std::string expected = "C0\nC1 A1\nC1 A0 01\nC1 A9 00 00\nC1 A6 03\nC1 AF 01\n"
                                 "C1 A5 00 00 00 00 18\nC1 A8 02\nC1 A2\nC1 A7 01\nC1 A2\nC4 01\n";
    // The unreachable laser: any attempt to connect would fail with status 3.
    for (const QStringList &freq : {QStringList{"--freq", "-3000"}, QStringList{"--freq=-3000"}}) {
        SCOPED_TRACE(freq.join(' ').toStdString());
        const Outcome o = runCtl(
            args("load", kUnreachableLaser, QStringList{"--dry-run", "--mode", "const"} + freq));
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.out, expected);
    }
}

TEST_F(ActionCli, RefusedSequencesPrintTheirMessagesAndSendNothing) {
    struct Row {
        int laser;
        QStringList values;
        std::string err;
    };
    const Row rows[] = {
        {kSimLaser,
         {"--mode", "const", "--freq", "150"},
         kReviewHead + "FREQ Set to low or high ERROR\n"},
        {kSimLaser,
         {"--mode", "const", "--freq", "0"},
         kReviewHead + "FREQ Set to low or high ERROR\n"
                       "Unnaceptable Frequency or Profile Setting\n"},
        {kSimLaser,
         {"--mode", "dds-scan", "--freq", "3000", "--end-freq", "-3000", "--scan-time", "100"},
         kReviewHead + "Fatal Error cannot ramp across zero\n"},
        // End frequency and scan time default to 0: width 0 is refused.
        {kSimLaser, {"--mode", "dds-scan", "--freq", "3000"}, kReviewHead + "Bad Scan Setting\n"},
        {kBadCpLaser,
         {"--mode", "const", "--freq", "3000"},
         kReviewHead + "Bad CP Current Setting\n"},
        {kSimLaser, {"--mode", "dac-scan", "--freq", "3000"}, "DAC Scanning not yet complete\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.values.join(' ').toStdString());
        const Outcome o = runCtl(args("load", row.laser, row.values));
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, row.err);
    }
    expectNothingSentEarlier();
}

TEST_F(ActionCli, OneCommandActionsSendTheirCommand) {
    EXPECT_EQ(runCtl(args("reset", kSimLaser)).exitCode, 0);
    EXPECT_EQ(runCtl(args("flash-save", kSimLaser, {"--slot", "3"})).exitCode, 0);
    EXPECT_EQ(runCtl(args("flash-run", kSimLaser, {"--slot=4"})).exitCode, 0);
    EXPECT_EQ(received(3), "A1\nC2 03\nC3 04\n");
    // One conversation per action, each carrying its one command.
    QSet<int> conversations;
    for (const QJsonObject &command : sim_.commands())
        conversations.insert(command["conn"].toInt());
    EXPECT_EQ(conversations.size(), 3);
}

TEST_F(ActionCli, TransportFailuresPrintTheLinkAndActionTexts) {
    struct Row {
        const char *verb;
        QStringList more;
        std::string tail;
    };
    const Row rows[] = {
        {"load", {"--mode", "const", "--freq", "3000"}, ""},
        {"reset", {}, "Error Resetting DDS.\n"},
        {"flash-save", {"--slot", "0"}, "Error saving config to flash.\n"},
        {"flash-run", {"--slot", "0"}, "Error excuting config.\n"},
    };
    // The target and the cause lead; the link's lines follow as printed.
    const std::string lead =
        "Nowhere 127.0.0.1:" + std::to_string(refusing_.port()) + ": connection refused\n";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.verb);
        const Outcome o = runCtl(args(row.verb, kUnreachableLaser, row.more));
        EXPECT_EQ(o.exitCode, 3);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, lead + kUnreachableLines + row.tail);
    }
}

// A whole number the command's encoder refuses is a refused value, as the
// panel's and the Python module's flash actions refuse it.
TEST_F(ActionCli, ASlotOutsideTheFlashIsRefusedAndNothingIsSent) {
    for (const char *verb : {"flash-run", "flash-save"}) {
        for (const char *slot : {"5", "-1"}) {
            SCOPED_TRACE(std::string(verb) + " " + slot);
            const Outcome o = runCtl(args(verb, kSimLaser, {"--slot", slot}));
            EXPECT_EQ(o.exitCode, 1);
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(o.err, "Invalid Config Num\n");
        }
    }
    expectNothingSentEarlier();
}

TEST_F(ActionCli, BadUsageIsRefusedBeforeAnythingIsSent) {
    const QString file = laserFile();
    const QStringList rows[] = {
        {"load", "--laser-file", file, "--laser", "0", "--mode", "const"},
        {"load", "--laser-file", file, "--laser", "4", "--mode", "const", "--freq", "3000"},
        {"load", "--laser-file", file, "--laser", "-1", "--mode", "const", "--freq", "3000"},
        {"load", "--laser-file", file, "--laser", "0", "--mode", "ramp", "--freq", "3000"},
        {"load", "--laser-file", file, "--laser", "0", "--mode", "const", "--freq", "3,5"},
        {"load", "--laser-file", file, "--laser", "0", "--mode", "const", "--freq", "nan"},
        {"load", "--laser-file", file, "--laser", "0", "--mode", "const", "--freq", "3000",
         "--bogus"},
        {"load", "--laser", "0", "--mode", "const", "--freq", "3000"},
        {"load", "--laser-file", file, "--laser", "0", "--mode", "const", "--freq", "3000",
         "extra"},
        {"flash-run", "--laser-file", file, "--laser", "0", "--slot", "one"},
        {"flash-save", "--laser-file", file, "--laser", "0", "--slot", "1.5"},
        {"flash-save", "--laser-file", file, "--laser", "0"},
        {"reset", "--laser-file", file, "--laser", "0", "--slot", "1"},
        {"reset", "--laser-file", file, "--laser", "9"},
    };
    for (const QStringList &row : rows) {
        SCOPED_TRACE(row.join(' ').toStdString());
        const Outcome o = runCtl(row);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.out, "");
        const std::string verb = row.first().toStdString();
        EXPECT_EQ(o.err.rfind("orvendelctl " + verb + ": ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find("\nUsage: orvendelctl " + verb + " "), std::string::npos) << o.err;
    }
    expectNothingSentEarlier();
}

TEST_F(ActionCli, UnusableLaserFileGivesTheReadersReason) {
    const QString missing = dir_.filePath(QStringLiteral("missing.laser"));
    const Outcome o = runCtl(
        {"load", "--laser-file", missing, "--laser", "0", "--mode", "const", "--freq", "3000"});
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err, "orvendelctl load: " + missing.toStdString() + ": " +
                         msg::storage::kWhyMissing + "\n");

    QFile shortFile(dir_.filePath(QStringLiteral("short.laser")));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(QByteArray(100, '\0'));
    shortFile.close();
    const Outcome s = runCtl({"reset", "--laser-file", shortFile.fileName(), "--laser", "0"});
    EXPECT_EQ(s.exitCode, 2);
    EXPECT_NE(s.err.find(msg::storage::whyLaserSize(100, LASER_FILE_SIZE)), std::string::npos)
        << s.err;
    expectNothingSentEarlier();
}

TEST_F(ActionCli, EveryVerbAnswersHelp) {
    for (const char *verb : {"load", "reset", "flash-run", "flash-save"}) {
        SCOPED_TRACE(verb);
        const Outcome o = runCtl({verb, "--help"});
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.out.rfind(std::string("Usage: orvendelctl ") + verb + " --laser-file FILE", 0),
                  0u)
            << o.out;
        EXPECT_NE(o.out.find("Exit status"), std::string::npos);
        EXPECT_EQ(o.out.find("--slot S") != std::string::npos,
                  std::string(verb).rfind("flash-", 0) == 0);
    }
}

// A laser whose DDS clock is infinite or huge would get tuning word 0 (the
// DDS output off) for its lock frequency: the RAM load is refused instead.
TEST_F(ActionCli, LoadRefusesALaserWhoseClockGivesNoTuningWord) {
    LaserProperty lasers[LASER_COUNT] = {
        laserAt("Infinite", sim_.port(0)), laserAt("Huge", sim_.port(0)),
        laserAt("Negative", sim_.port(0)), laserAt("Sim", sim_.port(0))};
    lasers[0].ddsClock = std::numeric_limits<double>::infinity();
    lasers[1].ddsClock = 1e300;
    lasers[2].ddsClock = -1000.0;
    const QString file = dir_.filePath(QStringLiteral("clocks.laser"));
    writeLaserFile(file, lasers);
    for (int laser : {0, 1, 2}) {
        SCOPED_TRACE(laser);
        const Outcome o = runCtl({"load", "--laser-file", file, "--laser", QString::number(laser),
                                  "--mode", "const", "--freq", "3000"});
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, kReviewHead + "Unnaceptable Frequency or Profile Setting\n");
    }
    expectNothingSentEarlier();
}

// Option values may carry blanks around them; a number is read with '.' as
// its decimal point and nothing else, so "3,000" is no number at all.
TEST_F(ActionCli, OptionValuesAreReadStrictly) {
    const Outcome spaced = runCtl({"load", "--laser-file", laserFile(), "--laser", " 0 ", "--mode",
                                   "const", "--freq", "+3e3 ", "--dry-run"});
    EXPECT_EQ(spaced.exitCode, 0);
    EXPECT_EQ(spaced.err, "");
    EXPECT_EQ(spaced.out, kWorkedExample);

    const Outcome grouped = runCtl(args("load", kSimLaser, {"--mode", "const", "--freq", "3,000"}));
    EXPECT_EQ(grouped.exitCode, 2);
    EXPECT_EQ(grouped.err.rfind("orvendelctl load: --freq: not a number: '3,000'\nUsage: ", 0), 0u)
        << grouped.err;
    expectNothingSentEarlier();
}

} // namespace

namespace {

// --laser takes a laser's exact name as well as its index.
TEST_F(ActionCli, LaserIsPickedByNameOrRefusedSayingWhy) {
    EXPECT_EQ(runCtl({"reset", "--laser-file", laserFile(), "--laser", "Sim"}).exitCode, 0);
    EXPECT_EQ(runCtl({"flash-save", "--laser-file", laserFile(), "--laser", "Spare", "--slot", "2"})
                  .exitCode,
              0);
    EXPECT_EQ(received(2), "A1\nC2 02\n");

    LaserProperty lasers[LASER_COUNT] = {laserAt("780", sim_.port(0)), laserAt("Twin", 1),
                                         laserAt("sim", 2), laserAt("Twin", 3)};
    const QString named = dir_.filePath(QStringLiteral("named.laser"));
    writeLaserFile(named, lasers);
    const auto load = [&named](const char *laser) {
        return runCtl({"load", "--laser-file", named, "--laser", laser, "--mode", "const", "--freq",
                       "3000", "--dry-run"});
    };
    // A name that reads as a number but is no index is still a name.
    const Outcome byNumberName = load("780");
    EXPECT_EQ(byNumberName.exitCode, 0) << byNumberName.err;
    EXPECT_EQ(byNumberName.out, kWorkedExample);

    const struct {
        const char *laser;
        std::string reason;
    } rows[] = {
        {"Twin", "--laser 'Twin' names 2 lasers (1 and 3); give the index instead"},
        {"Sim", "--laser 'Sim' is neither 0 to 3 nor the name of a laser of " +
                    named.toStdString() + " (\"780\", \"Twin\", \"sim\", \"Twin\")"},
        {"Twin ", "--laser 'Twin ' is neither 0 to 3 nor the name of a laser of " +
                      named.toStdString() + " (\"780\", \"Twin\", \"sim\", \"Twin\")"},
        {"4", "--laser must be 0 to 3, not '4'"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.laser);
        const Outcome o = load(row.laser);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err.rfind("orvendelctl load: " + row.reason + "\nUsage: orvendelctl load ", 0),
                  0u)
            << o.err;
    }
}

} // namespace
