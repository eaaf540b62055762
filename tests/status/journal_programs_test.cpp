// One failure, three programs: the panel's DDS reset and RAM load against a
// controller that refuses the connection, then orvendelctl and a Python
// script doing the same to the same laser. Each journal line records the
// same messages (every printed line, once each) and the same cause.
#include "app/callbacks.h"
#include "app/panel.h"
#include "app/tables.h"
#include "platform/panel_access.h"
#include "platform/popup_responder.h"
#include "platform/userint.h"
#include "tests/support/file_images.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

#include <QAbstractButton>
#include <QDir>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#ifndef ORVENDEL_PYTHON
#error "the build names the Python interpreter and the module's folder"
#endif

namespace {

using nlohmann::json;

// One refused connection goes through the panel's button, orvendelctl and a Python script, and the
// journal lines they append are compared. All of them write to orvendel/journal.jsonl in one
// temporary folder, because the fixture sets XDG_DATA_HOME for its own process and hands the same
// value to the programs it starts. SetUp puts the refusing port into the global laser table for
// the panel and into a laser file for the other two. For both actions the panel goes first, then
// orvendelctl, then Python; the test matches lines to programs by that order.
constexpr int kLaser = 1;

// Compared as a JSON array, so order and count matter as well as the wording; a reset is expected
// to add one more line at the end.
const std::vector<std::string> kRefusedLines = {
    "TCP Connection Error: -2", "Unable To Establish Connection", "Error sending Data",
    "Error Closing Socket", "No Connection Established"};

// The Python side: the same action on laser 1 of the file, its LinkError
// swallowed (the journal line is what this test reads).
constexpr char kScript[] = R"PY(
import sys
import orvendel
controller = orvendel.Controller(sys.argv[1], 1)
try:
    if sys.argv[2] == "reset":
        controller.reset()
    else:
        controller.ram_load("const", 3000)
except orvendel.LinkError as error:
    print(error.cause)
)PY";

class JournalPrograms : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(data_.valid());
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(data_.path())));
        registerPanelCallbacks();
        const QString file = QDir(qEnvironmentVariable("ORVENDEL_SOURCE_DIR"))
                                 .filePath(QStringLiteral("panels/Orvendel.uir"));
        panelHandle = LoadPanel(0, file.toLocal8Bit().constData(), PANEL);
        ASSERT_GE(panelHandle, 0);
        // Pop-ups are answered with 1 at once, so the click in press() is not left waiting for an
        // operator.
        setPopupResponder([](const PopupEvent &) { return PopupAnswer{1, {}}; });
        LaserProperty lasers[LASER_COUNT] = {};
        lasers[kLaser] = testsupport::laserRecord("Nowhere", "127.0.0.1", refusing_.port());
        for (int i = 0; i < LASER_COUNT; ++i)
            LaserProperties[i] = lasers[i];
        // The same array fills the table and the file, so the panel and the two programs aim at
        // the same port.
        testsupport::writeBytes(laserFile(), testsupport::laserFileImage(lasers));
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_LASER, kLaser), 0);
        // These settings have to match the command line's --mode const --freq 3000 and the
        // script's ram_load("const", 3000), or the journal lines would differ.
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_FREQ, 3000.0), 0);
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_END_FREQ, 0.0), 0);
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_SCAN_TIME, 0.0), 0);
        scanMode = MODE_CONST_FREQ;
    }

    void TearDown() override {
        clearPopupResponder();
        // GoogleTest calls TearDown even when an assertion in SetUp failed, so the handle may be
        // negative here.
        if (panelHandle >= 0)
            DiscardPanel(panelHandle);
        panelHandle = -1;
        controllerState = STATE_UNLOADED;
        for (LaserProperty &laser : LaserProperties)
            laser = LaserProperty{};
    }

    QString laserFile() const { return QString::fromStdString(data_.path() + "/lab.laser"); }

    void press(const char *callbackName) {
        // Set anew for each press, so the second action does not depend on the state the first one
        // left.
        controllerState = STATE_READY;
        auto *button =
            qobject_cast<QAbstractButton *>(panelCallbackSource(panelHandle, callbackName));
        ASSERT_NE(button, nullptr) << callbackName;
        button->click();
    }

    void runOthers(const char *verb, const QStringList &values) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data_.path()));
        const testsupport::ProgramRun ctl = testsupport::runProgram(
            testsupport::builtProgram(QStringLiteral("orvendelctl")),
            QStringList{verb, "--laser-file", laserFile(), "--laser", "1"} + values, {{}, env, {}});
        EXPECT_EQ(ctl.exitCode, 3) << ctl.err;
        // Added after orvendelctl has run, so only the Python process gets this and the two
        // settings below.
        env.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(ORVENDEL_PYTHON_PATH));
        if (const QString preload = QStringLiteral(ORVENDEL_PYTHON_PRELOAD); !preload.isEmpty()) {
            env.insert(QStringLiteral("LD_PRELOAD"), preload);
            env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        }
        // With -c, Python puts "-c" in sys.argv[0], so the laser file is argv[1] and the verb
        // argv[2].
        const testsupport::ProgramRun python = testsupport::runProgram(
            QStringLiteral(ORVENDEL_PYTHON), {"-c", kScript, laserFile(), verb}, {{}, env, {}});
        EXPECT_EQ(python.exitCode, 0) << python.err;
        EXPECT_EQ(python.out, "connection refused\n");
    }

    std::vector<json> journalLines() const {
        std::vector<json> lines;
        std::ifstream in(data_.path() + "/orvendel/journal.jsonl");
        std::string line;
        while (std::getline(in, line))
            lines.push_back(json::parse(line));
        return lines;
    }

    // Declared before dataHome_, whose initialiser reads data_.path(); members are built in this
    // order and destroyed in reverse.
    testsupport::TempFolder data_;
    testsupport::ScopedEnv dataHome_{"XDG_DATA_HOME", data_.path()};
    testsupport::RefusingLoopbackPort refusing_;
};

TEST_F(JournalPrograms, OneFailureIsJournalledAlikeByEveryProgram) {
    struct Action {
        const char *callback;
        const char *verb;
        QStringList values;
        std::vector<std::string> messages;
    };
    std::vector<std::string> resetLines = kRefusedLines;
    resetLines.push_back("Error Resetting DDS.");
    const Action actions[] = {
        {"RESET_CALLBACK", "reset", {}, resetLines},
        {"RAM_LOAD_CALLBACK", "load", {"--mode", "const", "--freq", "3000"}, kRefusedLines},
    };
    std::size_t seen = 0;
    for (const Action &a : actions) {
        SCOPED_TRACE(a.verb);
        press(a.callback);
        runOthers(a.verb, a.values);
        const std::vector<json> lines = journalLines();
        // Each action adds three lines: 0 + 3 = 3 after the reset, 3 + 3 = 6 after the load. The
        // assertion also keeps lines[seen + i] in range.
        ASSERT_EQ(lines.size(), seen + 3);
        const char *programs[] = {"orvendel", "orvendelctl", "python"};
        for (std::size_t i = 0; i < 3; ++i) {
            json line = lines[seen + i];
            EXPECT_EQ(line["program"], programs[i]);
            EXPECT_EQ(line["outcome"], "failed");
            EXPECT_EQ(line["messages"], json(a.messages)) << line;
            EXPECT_EQ(line["cause"], "connection refused");
            // All but the time and the program are the same line.
            line.erase("time");
            line.erase("program");
            // For i = 0 the line is compared with itself; i = 1 and 2 do the real check against
            // the panel's line.
            json first = lines[seen];
            first.erase("time");
            first.erase("program");
            EXPECT_EQ(line, first);
        }
        seen += 3;
    }
}

} // namespace
