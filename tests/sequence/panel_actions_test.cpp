// The RAM load and the one-command actions driven through the real panel:
// values set on its controls, its buttons clicked, pop-ups answered by the
// responder, the controller played by the simulator.
#include "app/actions.h"
#include "app/core/event_list.h"
#include "app/panel.h"
#include "app/ram_load.h"
#include "list_text.h"
#include "platform/panel_access.h"
#include "platform/posix/stdio_window.h"
#include "platform/userint.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/popup_recorder.h"
#include "tests/support/sim_process.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// These two numbers index LaserProperties and LaserScans. SetUp gives the first laser the
// simulator's port and the second a port that refuses connections.
constexpr int kSimLaser = 0;
constexpr int kUnreachableLaser = 1;

// What the link prints for one failed conversation, in this order. The tests compare the whole
// printed text, so an extra, missing or reordered line fails them.
const std::string kUnreachableLines = "TCP Connection Error: -2\n"
                                      "Unable To Establish Connection\n"
                                      "Error sending Data\n"
                                      "Error Closing Socket\n"
                                      "No Connection Established\n";

// A pop-up reduced to the parts the tests compare. The defaulted equality lets whole vectors be
// matched, so the number and order of pop-ups count as well as their wording.
struct Popup {
    PopupEvent::Kind kind;
    std::string title;
    std::string text;
    bool operator==(const Popup &) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it when a comparison fails.
// PrintToString quotes the text and shows a newline as \n, which keeps each pop-up on one line.
void PrintTo(const Popup &p, std::ostream *os) {
    *os << (p.kind == PopupEvent::Kind::Confirm ? "Confirm(" : "Message(") << p.title << ", "
        << ::testing::PrintToString(p.text) << ")";
}

Popup confirm(std::string title, std::string text) {
    return {PopupEvent::Kind::Confirm, std::move(title), std::move(text)};
}
Popup message(std::string title, std::string text) {
    return {PopupEvent::Kind::Message, std::move(title), std::move(text)};
}

// A recognisable slot table: every byte of every record set.
void fillSlotTable() {
    for (int l = 0; l < LASER_COUNT; ++l)
        for (int s = 0; s < SLOT_COUNT; ++s) {
            ScanSlot &slot = LaserScans[l][s];
            // Laser 1, slot 2 gets 1012, 2012, 5 and mode 42, with reserved bytes 0xA0 + 5 + 2 =
            // 0xA7. Values that differ between slots make a write to the wrong record visible.
            slot.lockFreq = 1000.0 + l * 10 + s;
            slot.endFreq = 2000.0 + l * 10 + s;
            slot.scanTime = 3.0 + s;
            slot.mode = 40 + s;
            std::memset(slot.reserved, 0xA0 + l * 5 + s, sizeof slot.reserved);
        }
}

// Compares the raw bytes, so a change in the reserved area counts as a difference even though no
// named value moved.
bool sameSlot(const ScanSlot &a, const ScanSlot &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Each test gets its own simulator process, temporary working folder and freshly loaded panel. The
// panel handle, controller state, scan mode, laser table and slot table are globals, so SetUp must
// set them before a test relies on them.
class PanelActions : public ::testing::Test {
  protected:
    void SetUp() override {
        // A flash save also writes the slot file into the working folder.
        ASSERT_TRUE(workDir_.isValid());
        // The working folder belongs to the whole process. It is remembered here because TearDown
        // must leave the temporary folder before workDir_ deletes it.
        previousDir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(workDir_.path()));
        // The callbacks are registered under the names used in the panel file before that file is
        // loaded; press() later looks the buttons up by the same names.
        RegisterCtrlCallback("RAM_LOAD_CALLBACK", RAM_LOAD_CALLBACK);
        RegisterCtrlCallback("RESET_CALLBACK", RESET_CALLBACK);
        RegisterCtrlCallback("FLASH_LOAD_CALLBACK", FLASH_LOAD_CALLBACK);
        RegisterCtrlCallback("FLASH_TEST_CALLBACK", FLASH_TEST_CALLBACK);
        // The path comes from the environment because the working folder has just changed. Without
        // the variable it would be relative and be looked up inside the temporary folder.
        const QString file = QDir(qEnvironmentVariable("ORVENDEL_SOURCE_DIR"))
                                 .filePath(QStringLiteral("panels/Orvendel.uir"));
        panelHandle = LoadPanel(0, file.toLocal8Bit().constData(), PANEL);
        ASSERT_GE(panelHandle, 0);
        ASSERT_TRUE(sim_.start()) << sim_.diagnostics().toStdString();

        // The port is asked for only after the simulator has started, and the laser's clock of
        // 1000 MHz matches the --dds-clock argument given to it.
        LaserProperties[kSimLaser] = exampleLaser("Probe", "127.0.0.1", sim_.port(0));
        LaserProperties[kUnreachableLaser] = exampleLaser("Nowhere", "127.0.0.1", refusing_.port());
        fillSlotTable();
        controllerState = STATE_READY;
        scanMode = MODE_CONST_FREQ;
        setStdioSink([this](std::string_view text) { printed_ += text; });
        setPanel(kSimLaser, 3000.0, 0.0, 0.0, 0);
    }

    void TearDown() override {
        // The sink holds a pointer to this fixture, so it must be removed before printed_ is
        // destroyed.
        resetStdioSink();
        // GoogleTest runs TearDown even when SetUp stopped at a failed ASSERT, so the panel may
        // never have been loaded.
        if (panelHandle >= 0)
            DiscardPanel(panelHandle);
        panelHandle = -1;
        controllerState = STATE_UNLOADED;
        scanMode = MODE_CONST_FREQ;
        for (LaserProperty &laser : LaserProperties)
            laser = LaserProperty{};
        QDir::setCurrent(previousDir_);
    }

    void setPanel(int laser, double freq, double endFreq, double scanTime, int slot) {
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_LASER, laser), 0);
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_FREQ, freq), 0);
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_END_FREQ, endFreq), 0);
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_SCAN_TIME, scanTime), 0);
        ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_CONFIG_NUM, slot), 0);
    }

    // Clicks the button that the panel file binds to the callback.
    void press(const char *callbackName) {
        // The cast gives null when the source of the callback is not a button, which the next
        // check reports by callback name.
        auto *button =
            qobject_cast<QAbstractButton *>(panelCallbackSource(panelHandle, callbackName));
        ASSERT_NE(button, nullptr) << callbackName;
        button->click();
    }

    // Hex lines of every command the simulator received over `conversations`.
    QStringList received(int conversations) {
        // The count is cumulative since the simulator started, and so is the returned list: after
        // a reset and a flash run, received(2) holds both commands. Waiting for the close ensures
        // the commands have arrived before they are read.
        EXPECT_TRUE(sim_.waitForConnectionClosed(conversations))
            << sim_.diagnostics().toStdString();
        return sim_.commandHex();
    }

    // Nothing reached the simulator before this: a reset sent now is the
    // first and only conversation it sees.
    void expectNothingSentEarlier() {
        // Silence cannot be waited for, so a known command serves as a marker. Anything sent
        // earlier would appear beside A1 or as a second opened connection.
        ASSERT_EQ(resetDDS(kSimLaser), 0);
        EXPECT_EQ(received(1), QStringList{"A1"});
        EXPECT_EQ(sim_.linesOfKind(QStringLiteral("open")).size(), 1);
    }

    QTemporaryDir workDir_;
    QString previousDir_;
    testsupport::SimProcess sim_{{"--dds-clock", "1000"}};
    testsupport::RefusingLoopbackPort refusing_; // the unreachable laser's port
    std::string printed_;
    testsupport::PopupRecorder recorder_;

    // The pop-ups raised so far: kind, title and text.
    std::vector<Popup> popups() const {
        std::vector<Popup> seen;
        for (const PopupEvent &e : recorder_.events)
            seen.push_back({e.kind, e.title, e.text});
        return seen;
    }
};

TEST_F(PanelActions, RamLoadWritesTheWorkedExample) {
    press("RAM_LOAD_CALLBACK");
    QStringList expected;
    for (const std::string &line : workedExampleLines())
        expected << QString::fromStdString(line);
    EXPECT_EQ(received(1), expected);
    EXPECT_EQ(controllerState, STATE_RAM_LOADED);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(printed_, "");
}

TEST_F(PanelActions, RamLoadSendsFromEveryLoadedState) {
    int conversations = 0;
    // The state is set anew on each pass because every successful load ends in STATE_RAM_LOADED.
    for (int from : {STATE_READY, STATE_RAM_LOADED, STATE_FLASH_SAVED}) {
        SCOPED_TRACE(from);
        controllerState = from;
        press("RAM_LOAD_CALLBACK");
        ++conversations;
        EXPECT_TRUE(sim_.waitForConnectionClosed(conversations));
        EXPECT_EQ(controllerState, STATE_RAM_LOADED);
    }
    // Three loads of the ten-command worked example; the simulator's list keeps growing across
    // conversations.
    EXPECT_EQ(sim_.commands().size(), 3 * 10);
}

TEST_F(PanelActions, ReviewAnsweredYesShowsEveryMessageFromErrorZero) {
    // A frequency of 0 fails twice: the divider search rejects it, then the setting itself is
    // reported. The count in the question must equal the number of messages that follow, and their
    // titles start at 0.
    setPanel(kSimLaser, 0.0, 0.0, 0.0, 0);
    controllerState = STATE_FLASH_SAVED;
    press("RAM_LOAD_CALLBACK");
    const std::vector<Popup> expected = {
        confirm("Probe", "Bad Setting in Sequence. Rabbit not programmed.\nView 2 Error[s]?"),
        message("Error 0", "FREQ Set to low or high ERROR\n"),
        message("Error 1", "Unnaceptable Frequency or Profile Setting\n")};
    EXPECT_EQ(popups(), expected);
    EXPECT_EQ(controllerState, STATE_FLASH_SAVED);
    EXPECT_EQ(printed_, "");
    expectNothingSentEarlier();
}

TEST_F(PanelActions, ReviewAnsweredNoShowsNothingMore) {
    // An answer of 0 declines the review, so the question must be the only pop-up.
    recorder_.confirmAnswer = 0;
    scanMode = MODE_DDS_SCAN;
    // The two ends of the scan have opposite signs, which is expected to record a single error.
    setPanel(kSimLaser, 3000.0, -3000.0, 100.0, 0);
    controllerState = STATE_RAM_LOADED;
    press("RAM_LOAD_CALLBACK");
    const std::vector<Popup> expected = {
        confirm("Probe", "Bad Setting in Sequence. Rabbit not programmed.\nView 1 Error[s]?")};
    EXPECT_EQ(popups(), expected);
    EXPECT_EQ(controllerState, STATE_RAM_LOADED);
    expectNothingSentEarlier();
}

TEST_F(PanelActions, DacScanShowsItsNoticeAndSendsNothing) {
    scanMode = MODE_DAC_SCAN;
    press("RAM_LOAD_CALLBACK");
    const std::vector<Popup> expected = {
        message("Under Construction", "DAC Scanning not yet complete")};
    EXPECT_EQ(popups(), expected);
    EXPECT_EQ(controllerState, STATE_READY);
    expectNothingSentEarlier();
}

// With the unreachable laser selected, any attempt to talk would print the
// link's lines: silence proves that nothing was tried.
TEST_F(PanelActions, GuardsKeepEveryActionSilent) {
    setPanel(kUnreachableLaser, 3000.0, 0.0, 0.0, 1);
    controllerState = STATE_UNLOADED;
    for (const char *name :
         {"RAM_LOAD_CALLBACK", "RESET_CALLBACK", "FLASH_LOAD_CALLBACK", "FLASH_TEST_CALLBACK"})
        press(name);
    EXPECT_EQ(controllerState, STATE_UNLOADED);

    // A flash save is accepted only straight after a RAM load, so neither of these states may
    // change.
    for (int state : {STATE_READY, STATE_FLASH_SAVED}) {
        controllerState = state;
        press("FLASH_LOAD_CALLBACK");
        EXPECT_EQ(controllerState, state);
    }

    // In this state a click would get through for all four actions, which leaves the event type as
    // the only thing that holds them back. The callbacks are called directly because a click
    // cannot deliver a timer tick.
    controllerState = STATE_RAM_LOADED;
    for (auto callback :
         {RAM_LOAD_CALLBACK, RESET_CALLBACK, FLASH_LOAD_CALLBACK, FLASH_TEST_CALLBACK})
        EXPECT_EQ(callback(panelHandle, 0, EVENT_TIMER_TICK, nullptr, 0, 0), 0);
    EXPECT_EQ(controllerState, STATE_RAM_LOADED);

    EXPECT_EQ(printed_, "");
    EXPECT_TRUE(popups().empty());
}

TEST_F(PanelActions, ResetAndFlashRunSendOneCommandAndReturnToReady) {
    // Slot 2 becomes the second byte of the run command, C3 02; the reset ignores the slot.
    setPanel(kSimLaser, 3000.0, 0.0, 0.0, 2);
    controllerState = STATE_FLASH_SAVED;
    press("RESET_CALLBACK");
    EXPECT_EQ(received(1), QStringList{"A1"});
    EXPECT_EQ(controllerState, STATE_READY);

    controllerState = STATE_RAM_LOADED;
    press("FLASH_TEST_CALLBACK");
    EXPECT_EQ(received(2), (QStringList{"A1", "C3 02"}));
    EXPECT_EQ(controllerState, STATE_READY);
    EXPECT_EQ(printed_, "");
}

TEST_F(PanelActions, FlashSaveWritesExactlyFourFieldsOfOneSlot) {
    ScanSlot before[LASER_COUNT][SLOT_COUNT];
    std::memcpy(before, LaserScans, sizeof before);
    scanMode = MODE_DDS_SCAN;
    setPanel(kSimLaser, 3000.0, 3500.0, 100.0, 3);
    controllerState = STATE_RAM_LOADED;
    press("FLASH_LOAD_CALLBACK");
    EXPECT_EQ(received(1), QStringList{"C2 03"});
    EXPECT_EQ(controllerState, STATE_FLASH_SAVED);

    // The expectation starts from the old record, so the reserved bytes must survive the save.
    // Laser 0, slot 3 goes from 1003, 2003, 6 and mode 43 to the panel's 3000, 3500, 100 and the
    // DDS scan mode.
    ScanSlot expected = before[kSimLaser][3];
    expected.lockFreq = 3000.0;
    expected.endFreq = 3500.0;
    expected.scanTime = 100.0;
    expected.mode = MODE_DDS_SCAN;
    for (int l = 0; l < LASER_COUNT; ++l)
        for (int s = 0; s < SLOT_COUNT; ++s) {
            SCOPED_TRACE(testing::Message() << "laser " << l << " slot " << s);
            const bool saved = l == kSimLaser && s == 3;
            EXPECT_TRUE(sameSlot(LaserScans[l][s], saved ? expected : before[l][s]));
        }

    // A second save does nothing until a new RAM load.
    press("FLASH_LOAD_CALLBACK");
    EXPECT_EQ(controllerState, STATE_FLASH_SAVED);
    EXPECT_EQ(printed_, "");
}

// A slot the encoders reject goes out as a write of zero bytes, which the
// link counts as done: the conversation opens and closes, nothing arrives.
TEST_F(PanelActions, RejectedSlotReachesTheControllerAsNothing) {
    // The fixture does not clear the error list, and recordedMessages() reads it from the first
    // entry.
    LibErrors.count = 0;
    // Slot 5 is just past the last slot and -1 just below the first. Both calls still return 0,
    // since the result reflects the link and not the encoder.
    EXPECT_EQ(saveConfigToFlash(kSimLaser, 5), 0);
    EXPECT_EQ(runFlashConfig(kSimLaser, -1), 0);
    EXPECT_TRUE(sim_.waitForConnectionClosed(2)) << sim_.diagnostics().toStdString();
    EXPECT_TRUE(sim_.commands().isEmpty());
    EXPECT_EQ(recordedMessages(),
              (std::vector<std::string>{"Invalid Config Num\n", "Invalid Config Num\n"}));
    EXPECT_EQ(printed_, "");
}

TEST_F(PanelActions, UnreachableControllerPrintsLinkLinesThenTheActionsMessage) {
    ScanSlot before[LASER_COUNT][SLOT_COUNT];
    std::memcpy(before, LaserScans, sizeof before);
    setPanel(kUnreachableLaser, 3000.0, 0.0, 0.0, 1);
    struct Row {
        const char *callback;
        int from;
        // Text the action adds after the link's own lines; the RAM load adds none.
        std::string tail;
    };
    // Each row starts from a state in which its action is allowed, otherwise the guard would
    // return before the link was tried.
    const Row rows[] = {
        {"RAM_LOAD_CALLBACK", STATE_FLASH_SAVED, ""},
        {"RESET_CALLBACK", STATE_RAM_LOADED, "Error Resetting DDS.\n"},
        {"FLASH_LOAD_CALLBACK", STATE_RAM_LOADED, "Error saving config to flash.\n"},
        {"FLASH_TEST_CALLBACK", STATE_FLASH_SAVED, "Error excuting config.\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.callback);
        // The sink appends, so output from the previous row has to go first.
        printed_.clear();
        controllerState = row.from;
        press(row.callback);
        EXPECT_EQ(printed_, kUnreachableLines + row.tail);
        EXPECT_EQ(controllerState, row.from);
    }
    // The failed save among the rows must not have touched the slot table: a record changes only
    // once the controller has been reached.
    EXPECT_EQ(std::memcmp(before, LaserScans, sizeof before), 0);
    EXPECT_TRUE(popups().empty());
}

} // namespace
