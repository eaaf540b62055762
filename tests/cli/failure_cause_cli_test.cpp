// A failed conversation as orvendelctl reports it: one leading line on
// standard error naming the laser, its host and port and the cause the
// operating system gave, then the link's own lines exactly as printed, which
// the --json object carries as its messages beside the same cause.
#include "tests/cli/ctl_support.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/sim_process.h"
#include "tests/support/worked_example.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <regex>

namespace {

using cli_test::Outcome;
using nlohmann::json;

// The constant-frequency load of 3000 MHz: 10 commands, 30 bytes.
const QStringList kLoad{"--mode", "const", "--freq", "3000", "--json"};

struct Failure {
    std::string cause; // the leading line's cause, or the pattern it must match
    bool pattern = false;
    Outcome run;
    json object;
};

class FailureCauseCli : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // A RAM load of laser 0 of a file that holds `host`:`port` as "Probe".
    Failure load(const char *host, unsigned short port) {
        LaserProperty lasers[LASER_COUNT] = {testsupport::laserRecord("Probe", host, port)};
        const QString file = dir_.filePath(QStringLiteral("probe.laser"));
        cli_test::writeLaserFile(file, lasers);
        Failure f;
        f.run = cli_test::runCtl(
            QStringList{"load", "--laser-file", file, "--laser", "0", "--no-journal"} + kLoad);
        f.object = json::parse(f.run.out, nullptr, false);
        return f;
    }

    // The leading line, the link's lines after it, and the object agree. A
    // last line about the controller's ending may follow; it goes to `note`.
    static void expectReport(const Failure &f, const std::string &target, const std::string &cause,
                             std::string *note = nullptr) {
        EXPECT_EQ(f.run.exitCode, 3) << f.run.err;
        const std::size_t end = f.run.err.find('\n');
        ASSERT_NE(end, std::string::npos) << f.run.err;
        const std::string lead = f.run.err.substr(0, end);
        const std::string prefix = target + ": ";
        ASSERT_EQ(lead.rfind(prefix, 0), 0u) << lead;
        const std::string said = lead.substr(prefix.size());
        EXPECT_TRUE(std::regex_match(said, std::regex(cause))) << said;
        ASSERT_TRUE(f.object.is_object()) << f.run.out;
        EXPECT_EQ(f.object["outcome"], "failed");
        EXPECT_EQ(f.object["cause"], said);
        std::string lines;
        for (const json &line : f.object["messages"])
            lines += line.get<std::string>() + "\n";
        const std::string after = f.run.err.substr(end + 1);
        EXPECT_EQ(after.substr(0, lines.size()), lines);
        EXPECT_EQ(lines.rfind("TCP Connection Error: ", 0) == 0 ||
                      lines.rfind("Error sending Data\n", 0) == 0 ||
                      lines.rfind("Error Closing Socket\n", 0) == 0,
                  true)
            << lines;
        const std::string rest = after.substr(std::min(lines.size(), after.size()));
        EXPECT_TRUE(rest.empty() || rest.rfind("The controller ", 0) == 0) << rest;
        if (note != nullptr)
            *note = rest;
    }

    QTemporaryDir dir_;
};

TEST_F(FailureCauseCli, RefusedConnection) {
    const testsupport::RefusingLoopbackPort refusing;
    const Failure f = load("127.0.0.1", refusing.port());
    expectReport(f, "Probe 127.0.0.1:" + std::to_string(refusing.port()), "connection refused");
    EXPECT_EQ(f.object["messages"][0], "TCP Connection Error: -2");
}

TEST_F(FailureCauseCli, HandshakeNeverAnswered) {
    const testsupport::UnansweredListener unanswered;
    ASSERT_TRUE(unanswered.ready());
    const Failure f = load("127.0.0.1", unanswered.port());
    expectReport(f, "Probe 127.0.0.1:" + std::to_string(unanswered.port()),
                 "timed out after 1000 ms");
    EXPECT_EQ(f.object["messages"][0], "TCP Connection Error: -11");
}

TEST_F(FailureCauseCli, UnknownHost) {
    // The .invalid domain never names a host.
    const Failure f = load("nohost.invalid", 50101);
    expectReport(f, "Probe nohost.invalid:50101", "host not found");
    EXPECT_EQ(f.object["messages"][0], "TCP Connection Error: -21");
}

// The controller takes every byte into its buffers and resets the
// conversation without reading one: all 30 were acknowledged.
TEST_F(FailureCauseCli, ResetByTheController) {
    testsupport::LoopbackPeer::Options options;
    options.mode = testsupport::LoopbackPeer::Mode::Reset;
    options.holdUntilQueued = 30;
    const testsupport::LoopbackPeer peer(options);
    const Failure f = load("127.0.0.1", peer.port());
    const std::string key = "127.0.0.1:" + std::to_string(peer.port());
    std::string note;
    expectReport(f, "Probe " + key, "reset by the controller after 30 of 30 bytes", &note);
    // Every byte acknowledged before the reset: the default ending names the
    // setting for firmware that always ends so.
    EXPECT_NE(note.find("set \"ending\": \"reset\" for " + key + " in "), std::string::npos)
        << note;
}

// The simulator hangs up after 5 bytes, with the rest of the list unread:
// the system reports the hang-up as a reset, or as an end of stream our next
// write ran into, and it took at least the 5 bytes it read.
TEST_F(FailureCauseCli, DroppedByTheController) {
    testsupport::SimProcess sim({"--dds-clock", "1000", "--close-after", "5"});
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    const Failure f = load("127.0.0.1", sim.port(0));
    expectReport(f, "Probe 127.0.0.1:" + std::to_string(sim.port(0)),
                 "(reset|closed) by the controller after ([5-9]|[12][0-9]|30) of 30 bytes");
}

// Controller firmware that reads the whole conversation to our end of stream
// and then resets it: every byte arrived, and still the load failed.
TEST_F(FailureCauseCli, ResetAfterReadingEverything) {
    testsupport::SimProcess sim({"--dds-clock", "1000", "--reset-after-read"});
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    const Failure f = load("127.0.0.1", sim.port(0));
    expectReport(f, "Probe 127.0.0.1:" + std::to_string(sim.port(0)),
                 "reset by the controller after 30 of 30 bytes");
    EXPECT_NE(f.run.err.find("Error Closing Socket\nConnection Closed\n"), std::string::npos)
        << f.run.err;

    ASSERT_TRUE(sim.waitForConnectionClosed()) << sim.diagnostics().toStdString();
    QStringList hex;
    for (const std::string &line : testsupport::workedExampleLines())
        hex << QString::fromStdString(line);
    EXPECT_EQ(sim.commandHex(), hex); // every command decoded before the reset
    const QJsonObject close = sim.linesOfKind("close").first();
    EXPECT_EQ(close["reason"].toString(), "reset after read");
    EXPECT_EQ(close["bytes"].toInt(), 30);
    EXPECT_TRUE(sim.errors().isEmpty());
}

} // namespace
