// The demo's files as `make run` uses them: scripts/run-demo makes the run
// folder with the laser file made from examples/demo.json and the committed
// slot file, so the panel starts with no "Load Error"; and the simulator
// takes a JSON laser file as it takes the 352-byte one.
#include "app/core/slot_file_io.h"
#include "tests/cli/ctl_support.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/sim_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using cli_test::Outcome;
using cli_test::sourceFile;

Outcome prepareDemo(const QString &folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVENDEL_DEMO_DIR"), folder);
    return testsupport::runProgram(sourceFile(QStringLiteral("scripts/run-demo")),
                                   {QStringLiteral("--prepare-only")}, {{}, env, {}});
}

TEST(DemoFiles, RunDemoStartsWithTheSlotFileAndTheMadeLaserFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("demo"));
    const Outcome o = prepareDemo(folder);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out + o.err, "");

    const QString slotFile = folder + QStringLiteral("/ConfigSaves.cfg");
    const QByteArray committed =
        testsupport::readBytes(sourceFile(QStringLiteral("examples/ConfigSaves.cfg")));
    EXPECT_EQ(committed.size(), static_cast<qsizetype>(SCAN_FILE_SIZE));
    EXPECT_EQ(testsupport::readBytes(slotFile), committed);
    // The panel's start reads it whole: no "Load Error".
    SlotTable table = {};
    const SlotFileLoad read = readSlotFile(slotFile.toStdString(), table);
    EXPECT_EQ(read.status, SlotLoad::Read) << read.why;
    EXPECT_EQ(read.filled, static_cast<std::size_t>(LASER_COUNT * SLOT_COUNT));
    EXPECT_EQ(table[0][1].mode, 1); // a stored DDS scan to show

    EXPECT_EQ(testsupport::readBytes(folder + QStringLiteral("/demo.laser")),
              testsupport::readBytes(sourceFile(QStringLiteral("examples/demo.laser"))));

    // The operator's slotFile are kept between runs; the laser file is made anew.
    QByteArray changed = committed;
    changed[0] = '\x7F';
    testsupport::writeBytes(slotFile, changed);
    ASSERT_EQ(prepareDemo(folder).exitCode, 0);
    EXPECT_EQ(testsupport::readBytes(slotFile), changed);
}

// `make run` asks before it builds: without a display it is told at once and
// how to get one; a Qt platform named for the panel stands in for a display.
TEST(DemoFiles, DisplayCheckTellsWhatIsMissingBeforeAnythingIsBuilt) {
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        bare.remove(QString::fromLatin1(name));
    const QString script = sourceFile(QStringLiteral("scripts/run-demo"));
    const Outcome none =
        testsupport::runProgram(script, {QStringLiteral("--check-display")}, {{}, bare, {}});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("no display found"), std::string::npos) << none.err;
    EXPECT_NE(none.err.find("xvfb-run make run"), std::string::npos) << none.err;

    const Outcome named =
        testsupport::runProgram(script,
                                {QStringLiteral("--check-display"), QStringLiteral("--"),
                                 QStringLiteral("-platform"), QStringLiteral("offscreen")},
                                {{}, bare, {}});
    EXPECT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(named.out + named.err, "");

    QProcessEnvironment desktop = bare;
    desktop.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    EXPECT_EQ(
        testsupport::runProgram(script, {QStringLiteral("--check-display")}, {{}, desktop, {}})
            .exitCode,
        0);
}

TEST(DemoFiles, SimulatorListensForTheLasersOfAJsonFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const unsigned short port = testsupport::unusedLoopbackPort();
    nlohmann::json lab = nlohmann::json::parse(
        testsupport::readBytes(sourceFile(QStringLiteral("examples/demo.json"))).toStdString());
    lab["lasers"][0]["port"] = port;
    for (int i : {1, 2, 3}) // unused lasers: the simulator picks their ports
        lab["lasers"][i] = {{"name", ""},       {"host", ""}, {"port", 0},
                            {"ddsClockMHz", 0}, {"spare", 0}, {"cp", {0, 0, 0}}};
    const QString file = dir.filePath(QStringLiteral("lab.json"));
    testsupport::writeBytes(file, QByteArray::fromStdString(lab.dump(2)));

    testsupport::SimProcess sim({QStringLiteral("--laser-file"), file});
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    EXPECT_EQ(sim.listenerCount(), LASER_COUNT);
    EXPECT_EQ(sim.port(0), port);
    const Outcome o = cli_test::runCtl({"load", "--laser-file", file, "--laser", "Cooler 780",
                                        "--mode", "const", "--freq", "3000", "--no-journal"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    ASSERT_TRUE(sim.waitForConnectionClosed(1)) << sim.diagnostics().toStdString();
    const QStringList hex = sim.commandHex();
    ASSERT_FALSE(hex.isEmpty());
    EXPECT_EQ(hex.front(), "C0");
    EXPECT_EQ(hex.at(3), "C1 A9 6B 01"); // the charge-pump settings 20, 6, 6 of the file

    // A refused JSON file stops the simulator with the reason.
    testsupport::writeBytes(file, "{\"lasers\": {}}");
    testsupport::SimProcess refused({QStringLiteral("--laser-file"), file});
    EXPECT_FALSE(refused.start());
    EXPECT_TRUE(refused.diagnostics().contains(QStringLiteral("\"lasers\" must be an array")))
        << refused.diagnostics().toStdString();
}

} // namespace
