// orvendelctl against firmware that resets every conversation after reading
// it and a controller that takes the connection late and hangs up, under each
// ending set in the controllers' settings file: the exit status, the lines on
// standard error and what the simulator received, for every acting verb.
#include "tests/cli/ctl_support.h"
#include "tests/support/sim_process.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

using cli_test::Outcome;

constexpr int kDone = 0; // the exit statuses of orvendelctl
constexpr int kLinkFailed = 3;

struct Verb {
    const char *name;
    QStringList args;
    const char *ownLine; // the action's line after the link's, on failure
    int bytes;           // what the conversation carries
};

const Verb kVerbs[] = {
    {"load", {"--mode", "const", "--freq", "3000"}, "", 30},
    {"reset", {}, "Error Resetting DDS.\n", 1},
    {"flash-save", {"--slot", "2"}, "Error saving config to flash.\n", 2},
};

struct Case {
    const char *peer;
    QStringList simArgs;
    const char *ending;
    int exit;
};

class EndingCli : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    Outcome run(const Verb &verb, const Case &c, unsigned short port) {
        LaserProperty lasers[LASER_COUNT] = {testsupport::laserRecord("Probe", "127.0.0.1", port)};
        const QString file = dir_.filePath(QStringLiteral("probe.laser"));
        cli_test::writeLaserFile(file, lasers);
        const QString config = dir_.filePath(QStringLiteral("config"));
        EXPECT_TRUE(QDir().mkpath(config + "/orvendel"));
        testsupport::writeBytes(config + "/orvendel/controllers.json",
                                QByteArray::fromStdString("{\"127.0.0.1:" + std::to_string(port) +
                                                          "\": {\"ending\": \"" + c.ending +
                                                          "\"}}"));
        QProcessEnvironment env = cli_test::ctlEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        return cli_test::runCtl(
            QStringList{verb.name, "--laser-file", file, "--laser", "0", "--no-journal"} +
                verb.args,
            {}, env);
    }

    QTemporaryDir dir_;
};

TEST_F(EndingCli, EveryVerbUnderEveryEnding) {
    const QStringList resets{"--dds-clock", "1000", "--reset-after-read"};
    const QStringList late{"--dds-clock", "1000", "--accept-delay", "300", "--close-after", "1"};
    const Case cases[] = {
        {"resets after reading", resets, "acknowledged", kLinkFailed},
        {"resets after reading", resets, "close", kLinkFailed},
        {"resets after reading", resets, "reset", kDone},
        {"hangs up late", late, "acknowledged", kDone},
        {"hangs up late", late, "close", kLinkFailed},
        {"hangs up late", late, "reset", kDone},
    };
    for (const Case &c : cases)
        for (const Verb &verb : kVerbs) {
            SCOPED_TRACE(std::string(c.peer) + ", " + c.ending + ", " + verb.name);
            testsupport::SimProcess sim(c.simArgs);
            ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
            const Outcome out = run(verb, c, sim.port(0));
            // The late controller reads one byte: the whole of a reset's command.
            const int exit = c.simArgs == late && verb.bytes == 1 ? kDone : c.exit;
            EXPECT_EQ(out.exitCode, exit) << out.err;
            const std::string key = "127.0.0.1:" + std::to_string(sim.port(0));
            const bool resetAfterAll = exit == kLinkFailed && c.simArgs == resets;
            if (exit == kLinkFailed)
                EXPECT_EQ(out.err,
                          "Probe " + key + ": reset by the controller after " +
                              std::to_string(verb.bytes) + " of " + std::to_string(verb.bytes) +
                              " bytes\nError Closing Socket\nConnection Closed\n" + verb.ownLine +
                              (resetAfterAll && std::string(c.ending) == "acknowledged"
                                   ? "The controller " + key +
                                         " reset the conversation after acknowledging "
                                         "every byte, which counts as a failure. If it "
                                         "ends every conversation with a reset, set "
                                         "\"ending\": \"reset\" for " +
                                         key + " in " + dir_.path().toStdString() +
                                         "/config/orvendel/controllers.json.\n"
                                   : ""));
            else if (c.simArgs == late && std::string(c.ending) == "acknowledged")
                // Delivered on its stack's acknowledgement alone, which is said.
                EXPECT_NE(out.err.find("set \"ending\": \"close\" for " + key), std::string::npos)
                    << out.err;
            else
                EXPECT_EQ(out.err, "");
            ASSERT_TRUE(sim.waitForConnectionClosed()) << sim.diagnostics().toStdString();
            // The resetting firmware read every command; the late one, one byte.
            EXPECT_EQ(sim.linesOfKind("close").first()["bytes"].toInt(),
                      c.simArgs == resets ? verb.bytes : 1);
        }
}

} // namespace
