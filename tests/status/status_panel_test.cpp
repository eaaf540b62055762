// The status line and the journal after the panel's actions: the real panel
// offscreen, its buttons clicked, the simulator (or a closed port) as the
// controller, the journal read back as JSON from a temporary data folder.
#include "app/actions.h"
#include "app/callbacks.h"
#include "app/core/controller_settings.h"
#include "app/laser_file.h"
#include "app/panel.h"
#include "app/panel_looks.h"
#include "app/preview.h"
#include "app/ram_load.h"
#include "app/ram_record.h"
#include "app/tables.h"
#include "platform/log_window.h"
#include "platform/panel_access.h"
#include "platform/popup_responder.h"
#include "platform/posix/stdio_window.h"
#include "platform/userint.h"
#include "tests/support/file_images.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/scoped_env.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/worked_example.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Index into LaserProperties, used as it stands for the panel's laser control and expected
// unchanged in the journal's "laser" field. This entry points at the simulator; kClosedLaser
// points at a port that refuses connections, until the last test puts its own peer there.
constexpr int kSimLaser = 0;
constexpr int kClosedLaser = 1;

// Value-initialised, so each field not set here is zero. The clock of 1000.0 has to agree with the
// --dds-clock argument given to sim_, since both describe the same controller.
LaserProperty laserAt(const char *name, int port) {
    LaserProperty laser{};
    setLaserText(laser.name, name);
    setLaserText(laser.host, "127.0.0.1");
    laser.port = port;
    laser.ddsClock = 1000.0;
    return laser;
}

// Fixture that gives each test a freshly loaded panel, a running simulator and a private data
// folder. The panel handle, controller state, scan mode and laser table are globals that outlive a
// test, so SetUp fills them and TearDown puts most of them back. Tests act through press() or a
// menu item and then read the status label and the journal file.
class StatusPanel : public ::testing::Test {
  protected:
    // A failed ASSERT here skips the test body, but gtest still runs TearDown, which must
    // therefore cope with a panel that was not loaded.
    void SetUp() override {
        ASSERT_TRUE(data_.valid());
        // The working directory belongs to the whole process. It has moved by the time the panel
        // file is looked up, so a relative ORVENDEL_SOURCE_DIR would be resolved inside the
        // temporary folder.
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(data_.path())));
        registerPanelCallbacks();
        const QString file = QDir(qEnvironmentVariable("ORVENDEL_SOURCE_DIR"))
                                 .filePath(QStringLiteral("panels/Orvendel.uir"));
        panelHandle = LoadPanel(0, file.toLocal8Bit().constData(), PANEL);
        ASSERT_GE(panelHandle, 0);
        // The simulator has to be running before its port is copied into the laser table on the
        // next line.
        ASSERT_TRUE(sim_.start()) << sim_.diagnostics().toStdString();
        LaserProperties[kSimLaser] = laserAt("Cooler 780", sim_.port(0));
        LaserProperties[kClosedLaser] = laserAt("Nowhere", closedPort_.port());
        controllerState = STATE_READY;
        scanMode = MODE_CONST_FREQ;
        installStdioWindow();
        // Pop-ups are answered at once, so that no test waits for an operator. Each title is
        // recorded and answered with 1; a file selection instead gets the path in chosen_, or
        // result 0 when no path has been set. The lambda holds this, so it must be removed before
        // the fixture is destroyed.
        setPopupResponder([this](const PopupEvent &e) {
            popups_.push_back(e.title);
            PopupAnswer answer{1, {}};
            if (e.kind == PopupEvent::Kind::FileSelect) {
                answer.result = chosen_.empty() ? 0 : 1;
                answer.path = chosen_;
            }
            return answer;
        });
        setPanel(kSimLaser, 3000.0, 0.0, 0.0);
    }

    void TearDown() override {
        // Done first, because the responder captures this fixture and must not be called once it
        // has gone.
        clearPopupResponder();
        removeStdioWindow();
        if (panelHandle >= 0)
            DiscardPanel(panelHandle);
        // Marks that no panel is loaded, which is what the check above tests for.
        panelHandle = -1;
        controllerState = STATE_UNLOADED;
        for (LaserProperty &laser : LaserProperties)
            laser = LaserProperty{};
        forgetRamLoad(-1);
    }

    // Writes the controls directly, as if typed. The slot is fixed at 2, and the slot number in
    // the status lines, the second byte of the flash commands and the LaserScans index in the
    // tests below all come from it. A failed ASSERT leaves this helper only, not the test that
    // called it.
    void setPanel(int laser, double freq, double endFreq, double scanTime) {
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_LASER, laser), 0);
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_FREQ, freq), 0);
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_END_FREQ, endFreq), 0);
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_SCAN_TIME, scanTime), 0);
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_CONFIG_NUM, 2), 0);
    }

    // Finds the button by the name of its callback, so a changed caption breaks nothing here. Qt's
    // click() does nothing on a disabled button, so the program has to keep its buttons enabled
    // for the callbacks' own state checks to be reached.
    void press(const char *callbackName) {
        auto *button =
            qobject_cast<QAbstractButton *>(panelCallbackSource(panelHandle, callbackName));
        ASSERT_NE(button, nullptr) << callbackName;
        button->click();
    }

    // Looked up afresh at each call and null when the panel or its label is absent; the callers
    // turn that into a readable failure or false.
    QLabel *statusLabel() const {
        QWidget *window = panelWidget(panelHandle);
        return window ? window->findChild<QLabel *>(QStringLiteral("statusLine")) : nullptr;
    }

    // The status line without its clock, which must lead it as HH:MM:SS.
    std::string statusAfterClock() const {
        QLabel *label = statusLabel();
        if (label == nullptr)
            return "<no status line>";
        const std::string text = label->text().toStdString();
        // Eight characters of clock and two spaces make the ten that are cut off below: "12:34:56
        // RAM load" becomes "RAM load". They are all ASCII, so the byte offset holds even when the
        // rest of the line has multi-byte UTF-8 characters.
        static const std::regex clock("^[0-2][0-9]:[0-5][0-9]:[0-6][0-9]  ");
        // The marker text cannot equal an expected line, so the comparison in the test fails and
        // prints what the label really held.
        if (!std::regex_search(text, clock))
            return "<no clock> " + text;
        return text.substr(10);
    }

    bool statusRed() const {
        QLabel *label = statusLabel();
        // Both signs of failure are needed: the property, and a style sheet that sets a colour.
        // Which colour it is goes unchecked here.
        return label != nullptr && label->property("failed").toBool() &&
               label->styleSheet().contains(QStringLiteral("color"));
    }

    // Built from data_ and not from the environment, so it still names the usual journal when a
    // test points XDG_DATA_HOME elsewhere.
    std::string journalPath() const { return data_.path() + "/orvendel/journal.jsonl"; }

    // The journal holds one JSON object per line, oldest first. A file that does not exist gives
    // an empty list, which lets a test show that nothing was journalled; a line that is not valid
    // JSON throws and fails the test.
    std::vector<json> journalLines() const {
        std::vector<json> lines;
        std::ifstream in(journalPath());
        std::string line;
        while (std::getline(in, line))
            lines.push_back(json::parse(line));
        return lines;
    }

    // Reads the port from the table at each call, so it has to be called after a test has replaced
    // the laser's entry.
    std::string hostPort(int laser) const {
        return "127.0.0.1:" + std::to_string(LaserProperties[laser].port);
    }

    // Must stay declared ahead of dataHome_, whose initialiser takes its path; members are built
    // in order of declaration and destroyed in reverse.
    testsupport::TempFolder data_;
    testsupport::ScopedEnv dataHome_{"XDG_DATA_HOME", data_.path()};
    testsupport::SimProcess sim_{{"--dds-clock", "1000"}};
    testsupport::RefusingLoopbackPort closedPort_; // the controller that is not there
    std::vector<std::string> popups_;
    // The path the next file selection is answered with.
    std::string chosen_;
};

TEST_F(StatusPanel, RamLoadSentShowsBytesAndJournalsTheList) {
    press("RAM_LOAD_CALLBACK");
    ASSERT_EQ(controllerState, STATE_RAM_LOADED);
    EXPECT_EQ(statusAfterClock(),
              "RAM load  Cooler 780  " + hostPort(kSimLaser) + "  sent 10 commands (30 bytes)");
    EXPECT_FALSE(statusRed());

    const std::vector<json> lines = journalLines();
    ASSERT_EQ(lines.size(), 1u);
    const json &o = lines[0];
    EXPECT_EQ(o["program"], "orvendel");
    EXPECT_EQ(o["action"], "ram-load");
    EXPECT_EQ(o["laser"], kSimLaser);
    EXPECT_EQ(o["name"], "Cooler 780");
    EXPECT_EQ(o["host"], "127.0.0.1");
    EXPECT_EQ(o["port"], LaserProperties[kSimLaser].port);
    EXPECT_EQ(o["mode"], "const");
    EXPECT_EQ(o["freqMHz"], 3000.0);
    EXPECT_EQ(o["endFreqMHz"], 0.0);
    EXPECT_EQ(o["scanTimeMs"], 0.0);
    EXPECT_EQ(o["outcome"], "sent");
    EXPECT_EQ(o["messages"], json::array());
    // The journal keeps the bytes themselves, so this pins the whole command list for 3000 MHz at
    // constant frequency, where the status line gives only its size.
    EXPECT_EQ(o["hex"], testsupport::workedExampleHex());
    // The slot control holds 2 at this point, but a RAM load does not concern a slot and so must
    // not record one.
    EXPECT_FALSE(o.contains("slot"));
}

TEST_F(StatusPanel, AWindows1252NameIsShownAndJournalledAsWritten) {
    // In Windows-1252 the byte FC is ü and B5 is µ, while the label and the journal are compared
    // as UTF-8. A hex escape runs on through every following hex digit; these two end where they
    // should because h and W are not hex digits.
    setLaserText(LaserProperties[kSimLaser].name, "K\xFChler 780 \xB5W");
    press("RAM_LOAD_CALLBACK");
    EXPECT_EQ(statusAfterClock(),
              "RAM load  Kühler 780 µW  " + hostPort(kSimLaser) + "  sent 10 commands (30 bytes)");
    const std::vector<json> lines = journalLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "Kühler 780 µW");
}

TEST_F(StatusPanel, RamLoadFailureIsRedUntilTheNextAction) {
    setPanel(kClosedLaser, 3000.0, 0.0, 0.0);
    press("RAM_LOAD_CALLBACK");
    EXPECT_EQ(controllerState, STATE_READY);
    // The status line passes over the first printed line, the numeric error code, and gives the
    // second, which says what went wrong. The journal checked below keeps all five.
    EXPECT_EQ(statusAfterClock(), "RAM load  Nowhere  " + hostPort(kClosedLaser) +
                                      "  failed: Unable To Establish Connection");
    EXPECT_TRUE(statusRed());
    // The printed lines of the link stay as they were.
    EXPECT_NE(stdioWindow()->text().toStdString().find("TCP Connection Error: -2\n"
                                                       "Unable To Establish Connection\n"),
              std::string::npos);

    const std::vector<json> failed = journalLines();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["outcome"], "failed");
    // Every printed line, once each, as orvendelctl and Python journal them.
    EXPECT_EQ(
        failed[0]["messages"],
        json::array({"TCP Connection Error: -2", "Unable To Establish Connection",
                     "Error sending Data", "Error Closing Socket", "No Connection Established"}));
    EXPECT_EQ(failed[0]["cause"], "connection refused");
    EXPECT_EQ(failed[0]["hex"],
              testsupport::workedExampleHex()); // the list as built for the attempt

    // The same action on a reachable laser has to clear the red, and the journal is appended to,
    // so the failed entry stays and the count becomes 2.
    setPanel(kSimLaser, 3000.0, 0.0, 0.0);
    press("RAM_LOAD_CALLBACK");
    EXPECT_FALSE(statusRed());
    EXPECT_EQ(journalLines().size(), 2u);
}

TEST_F(StatusPanel, RamLoadRefusedNamesTheFirstMessageAndCountsTheRest) {
    // A frequency of 0 draws two messages. The status line shows the first and counts the others,
    // so 2 messages read as "(+1 more)".
    setPanel(kSimLaser, 0.0, 0.0, 0.0);
    // Starting from the loaded state shows that a refused load leaves an earlier one standing and
    // does not fall back to ready.
    controllerState = STATE_RAM_LOADED;
    press("RAM_LOAD_CALLBACK");
    EXPECT_EQ(controllerState, STATE_RAM_LOADED);
    EXPECT_EQ(statusAfterClock(), "RAM load  Cooler 780  " + hostPort(kSimLaser) +
                                      "  refused: FREQ Set to low or high ERROR (+1 more)");
    EXPECT_TRUE(statusRed());
    EXPECT_EQ(popups_.size(), 3u); // the review question and both messages, as before

    const std::vector<json> lines = journalLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["outcome"], "refused");
    EXPECT_EQ(lines[0]["messages"], json::array({"FREQ Set to low or high ERROR",
                                                 "Unnaceptable Frequency or Profile Setting"}));
    // A load refused for its values has no command list to record, unlike a failed one, whose list
    // was built before the connection was tried.
    EXPECT_FALSE(lines[0].contains("hex"));
}

TEST_F(StatusPanel, OneCommandActionsSayWhatTheyCameTo) {
    // One row per button: the state it is pressed from, the words and bytes expected, and whether
    // its journal entry carries a slot. The start state matters for the flash save, which acts
    // only after a RAM load.
    struct Case {
        const char *callback;
        int from;
        const char *label;
        const char *action;
        const char *hex;
        const char *sent;
        bool slot;
    };
    const Case cases[] = {
        {"RESET_CALLBACK", STATE_READY, "DDS reset", "reset", "A1", "sent 1 command (1 byte)",
         false},
        {"FLASH_LOAD_CALLBACK", STATE_RAM_LOADED, "Flash save slot 2", "flash-save", "C2 02",
         "sent 1 command (2 bytes)", true},
        {"FLASH_TEST_CALLBACK", STATE_READY, "Flash run slot 2", "flash-run", "C3 02",
         "sent 1 command (2 bytes)", true},
    };
    // Runs on across both loops because the journal is never emptied within a test: three actions
    // on two lasers take it from 1 to 6.
    std::size_t entries = 0;
    for (const Case &c : cases)
        for (int laser : {kSimLaser, kClosedLaser}) {
            SCOPED_TRACE(std::string(c.callback) + " laser " + std::to_string(laser));
            setPanel(laser, 3000.0, 0.0, 0.0);
            // Set anew for each press, since the press before may have moved the state on.
            controllerState = c.from;
            press(c.callback);
            const bool sent = laser == kSimLaser;
            const std::string name = sent ? "Cooler 780" : "Nowhere";
            const std::string outcome =
                sent ? std::string(c.sent) : "failed: Unable To Establish Connection";
            EXPECT_EQ(statusAfterClock(),
                      std::string(c.label) + "  " + name + "  " + hostPort(laser) + "  " + outcome);
            EXPECT_EQ(statusRed(), !sent);

            const std::vector<json> lines = journalLines();
            ASSERT_EQ(lines.size(), ++entries);
            const json &o = lines.back();
            EXPECT_EQ(o["program"], "orvendel");
            EXPECT_EQ(o["action"], c.action);
            EXPECT_EQ(o["laser"], laser);
            EXPECT_EQ(o["outcome"], sent ? "sent" : "failed");
            // Expected for both lasers: the command is journalled even when the connection was
            // refused and nothing went out.
            EXPECT_EQ(o["hex"], c.hex);
            // A missing key reads as -1, so this one check covers both the entries that must name
            // slot 2 and the reset, which must have no slot.
            EXPECT_EQ(o.value("slot", -1), c.slot ? 2 : -1);
            EXPECT_FALSE(o.contains("mode"));
        }
}

TEST_F(StatusPanel, LaserFileLoadedOrNotIsShownAndJournalled) {
    const std::string good = data_.file("lab.laser");
    {
        const QByteArray image = testsupport::laserImage({"A", "B", "C", "D"});
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the menu action opens it. Binary mode keeps the bytes as they
        // are.
        std::ofstream(good, std::ios::binary).write(image.constData(), image.size());
    }
    const std::string missing = data_.file("missing.laser");
    QAction *load = panelMenuItem(panelHandle, "LSET_LOAD_CALLBACK");
    ASSERT_NE(load, nullptr);

    chosen_ = missing;
    load->trigger();
    const std::string failedStatus = statusAfterClock();
    // Finding the text at position 0 makes this a test of how the line starts; the reason that
    // follows is left open.
    EXPECT_EQ(failedStatus.rfind("Laser file  " + missing + "  refused: ", 0), 0u) << failedStatus;
    EXPECT_TRUE(statusRed());

    chosen_ = good;
    load->trigger();
    EXPECT_EQ(statusAfterClock(), "Laser file  " + good + "  loaded");
    EXPECT_FALSE(statusRed());

    const std::vector<json> lines = journalLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["action"], "laser-file");
    EXPECT_EQ(lines[0]["file"], missing);
    EXPECT_EQ(lines[0]["outcome"], "refused");
    EXPECT_EQ(lines[0]["messages"].size(), 1u);
    EXPECT_EQ(lines[1]["file"], good);
    EXPECT_EQ(lines[1]["outcome"], "loaded");
    EXPECT_FALSE(lines[1].contains("laser"));
}

TEST_F(StatusPanel, UnwritableJournalIsSaidOnceAndStopsNothing) {
    // A data folder that is a plain file: the journal's folder cannot be made
    // there, whoever runs the test.
    const std::string blocker = data_.file("not-a-folder");
    std::ofstream(blocker) << "x";
    // Hides the fixture's own setting until this test ends. A folder cannot be made beneath a
    // plain file even by root, which permission bits would not guarantee.
    testsupport::ScopedEnv blocked("XDG_DATA_HOME", blocker);

    press("RAM_LOAD_CALLBACK");
    EXPECT_EQ(controllerState, STATE_RAM_LOADED);
    press("RESET_CALLBACK");
    EXPECT_EQ(controllerState, STATE_READY);
    EXPECT_EQ(statusAfterClock(),
              "DDS reset  Cooler 780  " + hostPort(kSimLaser) + "  sent 1 command (1 byte)");
    EXPECT_TRUE(sim_.waitForConnectionClosed(2)) << sim_.diagnostics().toStdString();

    const std::string printed = stdioWindow()->text().toStdString();
    const std::string said =
        "The journal " + blocker + "/orvendel/journal.jsonl cannot be written: ";
    const std::size_t first = printed.find(said);
    EXPECT_NE(first, std::string::npos) << printed;
    // Searches on from just past the first find. Two actions ran with the journal blocked, so a
    // second copy would mean the complaint is repeated for each action.
    EXPECT_EQ(printed.find(said, first + 1), std::string::npos) << printed;
    // Looks in the fixture's usual folder, to show that the journal was not quietly written there
    // instead.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(journalPath())));
}

// The preview's lines, each with the colour of its text.
std::vector<std::pair<std::string, QColor>> previewShown() {
    // Needs a loaded panel. Without a preview widget the list is empty, so a test must check the
    // size before it indexes a line.
    std::vector<std::pair<std::string, QColor>> out;
    auto *text = panelWidget(panelHandle)->findChild<QTextEdit *>(QStringLiteral("previewText"));
    if (text == nullptr)
        return out;
    for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next()) {
        QColor colour;
        // The first fragment's colour stands for the whole line. A block with no text has no
        // fragment, and its colour stays an invalid QColor.
        if (b.begin() != b.end())
            colour = b.begin().fragment().charFormat().foreground().color();
        out.emplace_back(b.text().toStdString(), colour);
    }
    return out;
}

// After a RAM load the preview marks, in amber, each value the panel holds
// that the controller's RAM does not; a flash save then records the panel's
// values, as ever, and its status line says they differ from what was stored.
TEST_F(StatusPanel, PanelThatDiffersFromTheRamLoadIsMarkedAndTheFlashSaveSaysSo) {
    press("RAM_LOAD_CALLBACK");
    ASSERT_EQ(controllerState, STATE_RAM_LOADED);
    // The clock of the load, HH:MM:SS, is taken now because the next action replaces the status
    // line, while later texts still refer to this load by its time.
    const std::string loadedAt = statusLabel()->text().toStdString().substr(0, 8);
    refreshPreview();
    for (const auto &[line, colour] : previewShown())
        EXPECT_EQ(line.find("Panel differs"), std::string::npos) << line;

    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_FREQ, 3100.0), 0);
    refreshPreview();
    const auto shown = previewShown();
    // The warning is expected as the second line, so there must be at least two before index 1 is
    // read.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[1].first,
              "Panel differs from the RAM load of " + loadedAt + ": 3000 \u2192 3100 MHz");
    EXPECT_EQ(shown[1].second, previewWarningColour());

    // Another laser's panel says nothing of this laser's RAM.
    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_LASER, kClosedLaser), 0);
    refreshPreview();
    for (const auto &[line, colour] : previewShown())
        EXPECT_EQ(line.find("Panel differs"), std::string::npos) << line;
    // Only the laser changes back; the frequency control still holds 3100, which the flash save
    // below depends on.
    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_LASER, kSimLaser), 0);

    // The command carries a slot number and no frequency, so the controller stores what its RAM
    // holds, 3000 MHz, while the program records the panel's 3100 for that slot. The longer status
    // line reports exactly this difference.
    press("FLASH_LOAD_CALLBACK");
    ASSERT_EQ(controllerState, STATE_FLASH_SAVED);
    EXPECT_EQ(statusAfterClock(),
              "Flash save slot 2  Cooler 780  " + hostPort(kSimLaser) +
                  "  sent 1 command (2 bytes); the slot records the panel's values, not the RAM "
                  "load of " +
                  loadedAt + " the controller stored: 3000 \u2192 3100 MHz");
    EXPECT_EQ(LaserScans[kSimLaser][2].lockFreq, 3100.0); // the panel's value, as ever

    // A flash run: the controller runs the slot, and the panel no longer
    // knows what its RAM holds.
    press("FLASH_TEST_CALLBACK");
    ASSERT_EQ(controllerState, STATE_READY);
    refreshPreview();
    for (const auto &[line, colour] : previewShown())
        EXPECT_EQ(line.find("Panel differs"), std::string::npos) << line;
}

TEST_F(StatusPanel, FlashSaveOfTheValuesLoadedAddsNothing) {
    press("RAM_LOAD_CALLBACK");
    press("FLASH_LOAD_CALLBACK");
    // Compared as a whole line, so a note about differing values would fail it.
    EXPECT_EQ(statusAfterClock(), "Flash save slot 2  Cooler 780  " + hostPort(kSimLaser) +
                                      "  sent 1 command (2 bytes)");
}

// Each group of the link's printed lines is led by the action's own line, so
// that after several failures each reads as what it was.
TEST_F(StatusPanel, StandardIoGroupsAreLedByTimeActionLaserAndController) {
    setPanel(kClosedLaser, 3000.0, 0.0, 0.0);
    press("RAM_LOAD_CALLBACK");
    press("FLASH_TEST_CALLBACK");
    setPanel(kSimLaser, 3000.0, 0.0, 0.0);
    press("RESET_CALLBACK"); // succeeds: nothing printed, so no lead either
    const std::string printed = stdioWindow()->text().toStdString();
    const std::string at = hostPort(kClosedLaser);
    // Matched against the entire text, so nothing may come before the first lead or after the last
    // message. A dot does not match a newline, so each (.*\n) takes one whole line and the number
    // of messages between the two leads is left open. The ports are checked loosely here and
    // exactly below.
    static const std::regex group(
        "[0-2][0-9]:[0-5][0-9]:[0-6][0-9]  RAM load  Nowhere  127\\.0\\.0\\.1:[0-9]+\n"
        "TCP Connection Error: -2\n(.*\n)*"
        "[0-2][0-9]:[0-5][0-9]:[0-6][0-9]  Flash run slot 2  Nowhere  127\\.0\\.0\\.1:[0-9]+\n"
        "TCP Connection Error: -2\n(.*\n)*Error excuting config\\.\n$");
    EXPECT_TRUE(std::regex_match(printed, group)) << printed;
    EXPECT_NE(printed.find("  Nowhere  " + at + "\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Cooler 780"), std::string::npos) << printed;
}

// The buttons look as the state allows: greyed, with a tooltip saying why,
// where the action would do nothing; pressed anyway, they still do nothing.
TEST_F(StatusPanel, ButtonsLookDisabledWhereTheirActionDoesNothing) {
    // The order matters: acts[i] in the table below speaks of buttons[i].
    const char *const buttons[] = {"RAM_LOAD_CALLBACK", "FLASH_LOAD_CALLBACK",
                                   "FLASH_TEST_CALLBACK", "RESET_CALLBACK"};
    const struct {
        int state;
        bool acts[4];
        const char *flashSaveTip;
    } cases[] = {
        {STATE_UNLOADED, {false, false, false, false}, "No laser file loaded"},
        {STATE_READY, {true, false, true, true}, "Flash Save stores the sequence of a RAM load"},
        {STATE_RAM_LOADED, {true, true, true, true}, ""},
        {STATE_FLASH_SAVED, {true, false, true, true}, "This RAM load is stored in flash already"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        controllerState = c.state;
        // The state was assigned directly, and it is the timer tick that brings the buttons' look
        // into line with it.
        fireTimerTick(panelHandle);
        for (int i = 0; i < 4; ++i) {
            auto *button =
                qobject_cast<QAbstractButton *>(panelCallbackSource(panelHandle, buttons[i]));
            ASSERT_NE(button, nullptr);
            SCOPED_TRACE(buttons[i]);
            // Greying is a property, a palette colour and a tooltip, and all three are checked in
            // both directions, so a button that stays grey after its action becomes possible fails
            // as well.
            EXPECT_EQ(button->property(kGreyedProperty).toBool(), !c.acts[i]);
            EXPECT_EQ(button->toolTip().isEmpty(), c.acts[i]);
            EXPECT_EQ(button->palette().color(QPalette::ButtonText) == QColor(0x8c8c8c),
                      !c.acts[i]);
            // A disabled Qt button would swallow the click, and the press at the end of this test
            // would then never reach the callback.
            EXPECT_TRUE(button->isEnabled()) << "the callbacks keep their own guards";
        }
        auto *flashSave = panelCallbackSource(panelHandle, "FLASH_LOAD_CALLBACK");
        EXPECT_EQ(
            qobject_cast<QWidget *>(flashSave)->toolTip().toStdString().rfind(c.flashSaveTip, 0),
            0u);
    }

    // Greyed Flash Save in the ready state: pressed, it sends nothing.
    controllerState = STATE_READY;
    fireTimerTick(panelHandle);
    press("FLASH_LOAD_CALLBACK");
    EXPECT_EQ(controllerState, STATE_READY);
    // A press that the state does not allow leaves no trace, whereas a load refused for its values
    // is journalled.
    EXPECT_TRUE(journalLines().empty());
}

// After a flash run the run lamp is red, as the ready state has it; its
// tooltip says what that means.
TEST_F(StatusPanel, RunLampAfterAFlashRunKeepsItsColourAndSaysWhy) {
    // The load first takes the panel out of the ready state, so that the ready state checked below
    // is one the flash run brought about and not the one SetUp left.
    press("RAM_LOAD_CALLBACK");
    press("FLASH_TEST_CALLBACK");
    ASSERT_EQ(controllerState, STATE_READY);
    fireTimerTick(panelHandle);
    int colour = 0;
    GetCtrlAttribute(panelHandle, PANEL_RUN_LED, ATTR_ON_COLOR, &colour);
    EXPECT_EQ(colour, VAL_RED);
    const std::string tip = panelControl(panelHandle, PANEL_RUN_LED)->toolTip().toStdString();
    EXPECT_EQ(tip.rfind("Run, red: no RAM load from this panel since", 0), 0u) << tip;
    EXPECT_NE(tip.find("After a flash run the controller runs that flash slot"), std::string::npos)
        << tip;

    controllerState = STATE_RAM_LOADED;
    // Same lamp after a state change, to show that the tooltip follows the state at each tick.
    fireTimerTick(panelHandle);
    EXPECT_EQ(panelControl(panelHandle, PANEL_RUN_LED)
                  ->toolTip()
                  .toStdString()
                  .rfind("Run, blinking green", 0),
              0u);
}

} // namespace

// Firmware that resets every conversation once it has read it: a flash save
// fails by default, the status line names the setting that fits such
// firmware, and once it is set the same save is taken and the panel moves on.
TEST_F(StatusPanel, AFlashSaveToFirmwareThatEndsWithAResetNeedsTheResetEnding) {
    const testsupport::TempFolder config;
    // Sends the settings file saved below into a temporary folder, so the test neither reads nor
    // changes the settings of whoever runs it.
    const testsupport::ScopedEnv configHome("XDG_CONFIG_HOME", config.path());
    testsupport::LoopbackPeer::Options options;
    options.mode = testsupport::LoopbackPeer::Mode::ResetAfterRead;
    const testsupport::LoopbackPeer firmware(options);
    // Takes over the refusing laser's entry. This has to come before hostPort(), which reads the
    // port from the table.
    LaserProperties[kClosedLaser] = laserAt("Resetter", firmware.port());
    const std::string key = hostPort(kClosedLaser);
    setPanel(kClosedLaser, 3000.0, 0.0, 0.0);

    controllerState = STATE_RAM_LOADED;
    press("FLASH_LOAD_CALLBACK");
    // A failed save keeps the loaded state, which is what allows the second press below without
    // another RAM load.
    EXPECT_EQ(controllerState, STATE_RAM_LOADED);
    EXPECT_TRUE(statusRed());
    const std::string failed = statusAfterClock();
    EXPECT_EQ(
        failed.rfind("Flash save slot 2  Resetter  " + key + "  failed: Connection Closed", 0), 0u)
        << failed;
    // The advice must name this controller's own address and port and the file to edit, so that it
    // can be followed as it stands.
    EXPECT_NE(
        failed.find("set \"ending\": \"reset\" for " + key + " in " + controllerSettingsPath()),
        std::string::npos)
        << failed;

    // Saved while the panel is running: the next press has to pick the new ending up without the
    // panel being loaded again.
    ASSERT_EQ(saveDeliveryEnding("127.0.0.1", firmware.port(), TcpEnding::Reset), "");
    press("FLASH_LOAD_CALLBACK");
    EXPECT_EQ(controllerState, STATE_FLASH_SAVED);
    EXPECT_FALSE(statusRed());
    EXPECT_EQ(statusAfterClock().find("ending"), std::string::npos) << statusAfterClock();
    // The peer sees the connections in its own time, so wait until both have arrived, the failed
    // save and the accepted one, and the second has closed; its bytes are complete only then.
    ASSERT_TRUE(firmware.waitUntil([](const std::vector<testsupport::PeerConnection> &all) {
        return all.size() == 2 && !all[1].open;
    }));
    // The flash save command and slot 2. The explicit length keeps the comparison to exactly two
    // bytes and would hold for a zero slot byte too.
    EXPECT_EQ(firmware.connections()[1].received, QByteArray("\xC2\x02", 2));
}
