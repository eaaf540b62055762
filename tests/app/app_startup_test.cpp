// The whole program in this process: orvendelMain from start-up to the Exit
// button, in a temporary working folder, with the real panel file beside the
// program and pop-ups answered by the recorder.
#include "app/callbacks.h"
#include "app/orvendel.h"
#include "app/panel.h"
#include "app/slot_file.h"
#include "app/tables.h"
#include "platform/panel_access.h"
#include "platform/posix/stdio_window.h"
#include "platform/userint.h"
#include "tests/app/app_support.h"
#include "tests/support/sim_process.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// The laser list as the panel file itself gives it, expected for as long as no laser file has been
// loaded.
const std::vector<std::string> kPanelFileLabels = {"Laser 0", "Laser 1", "Laser 2", "Laser 3"};

// Sees the panel window being shown, which happens inside DisplayPanel before
// its timer starts: the view taken then is the one before the first tick.
class ShowWatch : public QObject {
  public:
    // The filter sits on the application object, so it sees the events of every object and needs
    // that object to exist already. Qt drops the filter when the watch is destroyed.
    explicit ShowWatch(std::function<void()> onShown) : onShown_(std::move(onShown)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The handle test skips events that arrive before a panel is loaded, and the widget
        // comparison skips the Show events of child widgets and other windows.
        if (!seen_ && event->type() == QEvent::Show && panelHandle >= 0 &&
            watched == panelWidget(panelHandle)) {
            // Set before the call, so that a further Show event raised while onShown_ runs cannot
            // call it a second time.
            seen_ = true;
            onShown_();
        }
        // Returning false passes the event on; true would swallow it and the window would miss its
        // own Show event.
        return false;
    }

  private:
    std::function<void()> onShown_;
    bool seen_ = false;
};

// Gives each test a working folder of its own and freshly reset globals. runProgram leaves its
// findings in atShow, exitPressed and timedOut, and nothing clears them between runs, so a test
// should run the program once.
class AppRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        resetProgramGlobals();
    }
    void TearDown() override {
        // The working folder is left here because dir deletes it when the fixture is destroyed,
        // which happens after TearDown.
        QDir::setCurrent(previousDir);
        resetProgramGlobals();
    }

    // Runs the program with `args` after the program name. Once the event
    // loop runs, `inLoop` is called, then the operator presses Exit.
    int runProgram(const QStringList &args, const std::function<void()> &inLoop = {}) {
        // Owns the bytes that argv points into. It is filled completely before the pointers are
        // taken and lives until orvendelMain has returned.
        std::vector<QByteArray> text{QByteArrayLiteral("orvendel")};
        for (const QString &a : args)
            text.push_back(a.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &t : text)
            argv.push_back(t.data());
        // By C convention argv ends with a null pointer that argc does not count: with one
        // argument, argc is 2 and argv holds three entries.
        argv.push_back(nullptr);

        // Only the view is taken inside the Show event. The zero timer puts the rest off until the
        // event loop runs, so inLoop and the Exit press act on a running program and not in the
        // middle of DisplayPanel.
        const ShowWatch watch([this, inLoop] {
            atShow = viewPanel(panelHandle);
            QTimer::singleShot(0, QCoreApplication::instance(), [this, inLoop] {
                if (inLoop)
                    inLoop();
                pressExit();
            });
        });
        QTimer guard; // a program that never ends would hang the test
        guard.setSingleShot(true);
        // The flag is needed because this way out quits with 0 and could otherwise pass for an
        // ordinary end.
        QObject::connect(&guard, &QTimer::timeout, &guard, [this] {
            timedOut = true;
            QuitUserInterface(0);
        });
        // Twenty seconds, counted from before start-up. The timeout can only be delivered while an
        // event loop is running.
        guard.start(20000);
        return orvendelMain(static_cast<int>(text.size()), argv.data());
    }

    // Finds the button by its callback name, so the test does not depend on its label or position.
    void pressExit() {
        auto *exit =
            qobject_cast<QAbstractButton *>(panelCallbackSource(panelHandle, "EXIT_CALLBACK"));
        // Quits directly when there is no button, since the program would otherwise run on until
        // the guard fires. exitPressed stays false, so expectEndedByExit fails as well.
        if (exit == nullptr) {
            ADD_FAILURE() << "no Exit button on the panel";
            QuitUserInterface(0);
            return;
        }
        exit->click();
        exitPressed = true;
    }

    void expectEndedByExit() {
        EXPECT_TRUE(exitPressed);
        EXPECT_FALSE(timedOut);
        // The old handle must no longer lead to a widget, which shows that the program discarded
        // its panel before returning.
        EXPECT_EQ(panelWidget(panelHandle), nullptr) << "the panel outlived the program";
    }

    QTemporaryDir dir;
    QString previousDir;
    PopupRecorder popups;
    PanelView atShow;
    bool exitPressed = false;
    bool timedOut = false;
};

// Compares bytes and not values, so even a negative zero counts as a difference. That is the same
// measure as a slot file made up of zero bytes.
bool tableIsZero() {
    static const ScanSlot zero[LASER_COUNT][SLOT_COUNT] = {};
    return std::memcmp(LaserScans, zero, sizeof zero) == 0;
}

TEST_F(AppRun, StartsUnloadedInConstantModeAndWritesTheSlotFileBackAsRead) {
    const QByteArray image = patternSlotImage(); // slot [0][0] holds DAC scan, 1000.25 MHz
    writeFile(SLOT_FILE_NAME, image);
    controllerState = STATE_FLASH_SAVED; // whatever came before, start-up sets its own
    scanMode = 7;
    PanelView afterTick;

    EXPECT_EQ(runProgram({},
                         [&] {
                             // Fires the tick by hand, so the test need not wait for the panel's
                             // own timer.
                             fireTimerTick(panelHandle);
                             afterTick = viewPanel(panelHandle);
                         }),
              0);

    expectEndedByExit();
    EXPECT_TRUE(popups.events.empty());
    // Without this, a panel that was never shown would have the checks below read a view that was
    // never filled.
    ASSERT_TRUE(atShow.taken);
    EXPECT_EQ(atShow.state, STATE_UNLOADED);
    // The stored slot [0][0] holds DAC scan and scanMode was preset to 7, so constant mode can
    // only have been set by start-up itself.
    EXPECT_EQ(atShow.scanMode, MODE_CONST_FREQ);
    EXPECT_EQ(atShow.constFreq, 1);
    EXPECT_EQ(atShow.ddsScan, 0);
    EXPECT_EQ(atShow.dacScan, 0);
    // The panel file's values, not the stored slot's: nothing is shown until
    // the operator chooses.
    EXPECT_EQ(atShow.freq, 3000.0);
    EXPECT_EQ(atShow.endFreq, 3500.0);
    EXPECT_EQ(atShow.scanTime, 100.0);
    EXPECT_EQ(atShow.laserLabels, kPanelFileLabels);
    EXPECT_EQ(atShow.readyColour, VAL_GREEN);

    // The first tick turns both lamps red and lit, green start-up or not.
    ASSERT_TRUE(afterTick.taken);
    EXPECT_EQ(afterTick.readyValue, 1);
    EXPECT_EQ(afterTick.readyColour, VAL_RED);
    EXPECT_EQ(afterTick.runValue, 1);
    EXPECT_EQ(afterTick.runColour, VAL_RED);

    // Start-up and exit together must leave the file unchanged, byte for byte.
    EXPECT_EQ(readFile(SLOT_FILE_NAME), image);
}

TEST_F(AppRun, WithoutASlotFileWarnsBeforeThePanelAndCreatesTheFileAtExit) {
    std::string printed;
    // The sink holds a reference to printed, so it is reset below before that string goes out of
    // scope. The check in between is an EXPECT, which does not return early and skip the reset.
    setStdioSink([&printed](std::string_view text) { printed += text; });
    EXPECT_EQ(runProgram({}), 0);
    resetStdioSink();
    // The pop-up keeps its text; the Standard I/O window says where and why.
    const std::string full =
        QDir(dir.path()).filePath(QStringLiteral("ConfigSaves.cfg")).toStdString();
    EXPECT_EQ(printed, "The slot file " + full + " was not read: The file does not exist.\n");

    expectEndedByExit();
    ASSERT_EQ(popups.events.size(), 1u);
    const RecordedPopup &p = popups.events[0];
    EXPECT_EQ(p.kind, PopupEvent::Kind::Message);
    EXPECT_EQ(p.title, "Load Error");
    EXPECT_EQ(p.text, "Failed to load configuration. \n Filename: \nConfigSaves.cfg");
    // Together with the next line this fixes the moment of the warning: the panel has been loaded
    // but is not yet on the screen.
    EXPECT_TRUE(p.panelLoaded);
    EXPECT_FALSE(p.panelShown);
    EXPECT_TRUE(atShow.taken);
    EXPECT_EQ(atShow.state, STATE_UNLOADED);
    EXPECT_TRUE(tableIsZero());
    // Exit writes the whole table even though nothing was read, so the new file has its full size
    // and holds only zeros.
    EXPECT_EQ(readFile(SLOT_FILE_NAME), QByteArray(static_cast<qsizetype>(SCAN_FILE_SIZE), '\0'));
}

TEST_F(AppRun, LaserFileNamedOnTheCommandLineIsLoadedOnceThePanelShows) {
    // A slot file is provided so that the missing-file warning does not appear among the pop-ups,
    // which are expected to be empty.
    writeFile(SLOT_FILE_NAME, patternSlotImage());
    writeFile(QStringLiteral("cooling.laser"),
              laserImage({"Cooler", "Repumper", "Probe", "Spare"}));
    PanelView loaded;
    PanelView ticks[2];

    EXPECT_EQ(runProgram({QStringLiteral("cooling.laser")},
                         [&] {
                             loaded = viewPanel(panelHandle);
                             // The views are collected while the program runs and checked
                             // afterwards, since the panel is gone once runProgram returns.
                             for (PanelView &v : ticks) {
                                 fireTimerTick(panelHandle);
                                 v = viewPanel(panelHandle);
                             }
                         }),
              0);

    expectEndedByExit();
    EXPECT_TRUE(popups.events.empty());
    // The view at Show is still unloaded and has the panel file's labels, while the one from the
    // event loop is ready, so the laser file was read between the two.
    EXPECT_EQ(atShow.state, STATE_UNLOADED);
    EXPECT_EQ(atShow.laserLabels, kPanelFileLabels);
    ASSERT_TRUE(loaded.taken);
    EXPECT_EQ(loaded.state, STATE_READY);
    EXPECT_EQ(loaded.laserLabels,
              (std::vector<std::string>{"Cooler", "Repumper", "Probe", "Spare"}));
    // From the next tick the ready lamp blinks green and the run lamp glows red.
    int expectedReady = loaded.readyValue;
    for (const PanelView &v : ticks) {
        expectedReady = expectedReady == 0 ? 1 : 0;
        EXPECT_EQ(v.readyValue, expectedReady);
        EXPECT_EQ(v.readyColour, VAL_GREEN);
        EXPECT_EQ(v.runValue, 1);
        EXPECT_EQ(v.runColour, VAL_RED);
    }
}

TEST_F(AppRun, JsonLaserFileNamedOnTheCommandLineIsLoaded) {
    writeFile(SLOT_FILE_NAME, patternSlotImage());
    const QString source = qEnvironmentVariable("ORVENDEL_SOURCE_DIR");
    // Copied into the working folder, so the command line can name the file without a path, as in
    // the binary case.
    writeFile(QStringLiteral("lab.json"), readFile(source + "/examples/demo.json"));
    PanelView loaded;

    EXPECT_EQ(runProgram({QStringLiteral("lab.json")}, [&] { loaded = viewPanel(panelHandle); }),
              0);

    expectEndedByExit();
    EXPECT_TRUE(popups.events.empty());
    ASSERT_TRUE(loaded.taken);
    EXPECT_EQ(loaded.state, STATE_READY);
    EXPECT_EQ(loaded.laserLabels,
              (std::vector<std::string>{"Cooler 780", "Repumper", "Probe 852", "Spare"}));
    // The table read from JSON, turned back into the binary format, must equal the example .laser
    // file. The two example files therefore have to be kept in step.
    EXPECT_EQ(testsupport::laserFileImage(LaserProperties),
              readFile(source + "/examples/demo.laser"));
}

// RAM load and flash save against the simulator: the table and the slot file
// change at once, and only in the four fields of the saved slot; exit writes
// the same bytes again.
TEST_F(AppRun, FlashSavedSlotReachesTheSlotFileAtOnce) {
    testsupport::SimProcess sim;
    ASSERT_TRUE(sim.start()) << sim.diagnostics().toStdString();
    const QByteArray image = patternSlotImage();
    writeFile(SLOT_FILE_NAME, image);
    // Only laser 1 gets the simulator's port, so a load sent to another laser would not reach it.
    writeFile(QStringLiteral("lab.laser"),
              laserImage({"Cooler", "Repumper", "Probe", "Spare"}, {0, sim.port(0), 0, 0}));
    int afterLoad = 0;
    int afterSave = 0;
    QByteArray fileBeforeExit;

    EXPECT_EQ(runProgram({QStringLiteral("lab.laser")},
                         [&] {
                             // The choices come first because choosing a laser or slot puts the
                             // stored values and mode on the panel, which would overwrite anything
                             // entered before.
                             chooseLaser(panelHandle, 1);
                             chooseSlot(panelHandle, 3);
                             SetCtrlVal(panelHandle, PANEL_FREQ, 3000.0);
                             SetCtrlVal(panelHandle, PANEL_END_FREQ, 3500.0);
                             SetCtrlVal(panelHandle, PANEL_SCAN_TIME, 100.0);
                             pressMode(panelHandle, PANEL_DDS_SCAN);
                             press(panelHandle, "RAM_LOAD_CALLBACK");
                             afterLoad = controllerState;
                             press(panelHandle, "FLASH_LOAD_CALLBACK");
                             afterSave = controllerState;
                             // Read while the program is still running: exit writes the file again
                             // and would hide a flash save that had not reached it.
                             fileBeforeExit = readFile(SLOT_FILE_NAME);
                         }),
              0);

    expectEndedByExit();
    EXPECT_TRUE(popups.events.empty());
    EXPECT_EQ(afterLoad, STATE_RAM_LOADED);
    EXPECT_EQ(afterSave, STATE_FLASH_SAVED);
    // Waits for the second connection to close, so that the last command is not looked up while
    // the exchange is still going on.
    ASSERT_TRUE(sim.waitForConnectionClosed(2)) << sim.diagnostics().toStdString();
    EXPECT_EQ(sim.commandHex().last(), "C2 03");

    // Starts from the pattern that was written and changes only the four saved fields of laser 1,
    // slot 3. The remaining field of that slot and all other slots must come through untouched.
    ScanSlot expected[LASER_COUNT][SLOT_COUNT];
    for (int l = 0; l < LASER_COUNT; ++l)
        for (int s = 0; s < SLOT_COUNT; ++s)
            expected[l][s] = patternSlot(l, s);
    expected[1][3].lockFreq = 3000.0;
    expected[1][3].endFreq = 3500.0;
    expected[1][3].scanTime = 100.0;
    expected[1][3].mode = MODE_DDS_SCAN;
    EXPECT_EQ(fileBeforeExit, slotImage(expected));
    EXPECT_EQ(readFile(SLOT_FILE_NAME), slotImage(expected));
}

} // namespace
