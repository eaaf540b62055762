// controllerState under the triggers that need no controller: choosing a
// laser or slot, loading a laser file, and the mode buttons, each from every
// state, through the real panel's widgets.
#include "app/callbacks.h"
#include "app/panel.h"
#include "platform/panel_access.h"
#include "platform/userint.h"
#include "tests/app/app_support.h"

#include <QAction>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// The loops below run through these states, so a new controller state has to be added here to be
// covered.
constexpr int kAllStates[] = {STATE_UNLOADED, STATE_READY, STATE_RAM_LOADED, STATE_FLASH_SAVED};

// Adds a recorder that answers pop-ups and file dialogs for as long as a test runs, so none of
// them waits for an operator.
class ProgramState : public ProgramPanel {
  protected:
    PopupRecorder popups;
};

TEST_F(ProgramState, ChoosingALaserOrSlotTakesLoadedStatesBackToReady) {
    struct Row {
        int from;
        int expected;
    };
    // Unloaded is the one state that does not end in ready: a choice on the panel cannot stand in
    // for loading a laser file.
    const Row rows[] = {{STATE_UNLOADED, STATE_UNLOADED},
                        {STATE_READY, STATE_READY},
                        {STATE_RAM_LOADED, STATE_READY},
                        {STATE_FLASH_SAVED, STATE_READY}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "from state " << row.from);
        controllerState = row.from;
        chooseLaser(panelHandle, 2);
        EXPECT_EQ(controllerState, row.expected) << "laser list";

        // Set again because the laser choice has already moved the state. Starting from RAM loaded
        // it would be ready by now, and a slot choice that did nothing would still pass.
        controllerState = row.from;
        chooseSlot(panelHandle, 4);
        EXPECT_EQ(controllerState, row.expected) << "slot number";
    }
}

TEST_F(ProgramState, LaserFileLoadedFromEveryStateGivesReady) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The recorder answers the file dialog with this path, so triggering the menu item loads the
    // file written next.
    popups.chosenPath = dir.filePath(QStringLiteral("lab.laser")).toStdString();
    writeFile(QString::fromStdString(popups.chosenPath), laserImage({"A", "B", "C", "D"}));
    QAction *load = panelMenuItem(panelHandle, "LSET_LOAD_CALLBACK");
    ASSERT_NE(load, nullptr);
    for (int from : kAllStates) {
        SCOPED_TRACE(testing::Message() << "from state " << from);
        controllerState = from;
        load->trigger();
        EXPECT_EQ(controllerState, STATE_READY);
    }
    // Four starting states with one dialog each make four events; a fifth would be an error
    // message or some other pop-up.
    EXPECT_EQ(popups.events.size(), 4u); // the dialog each time, nothing else
}

TEST_F(ProgramState, ModeButtonsLeaveTheStateAlone) {
    // Four states by three buttons give twelve cases. The state is set anew for each, so one case
    // cannot affect the next.
    for (int from : kAllStates)
        for (int button : {PANEL_DDS_SCAN, PANEL_DAC_SCAN, PANEL_CONST_FREQ}) {
            SCOPED_TRACE(testing::Message() << "state " << from << ", button " << button);
            controllerState = from;
            pressMode(panelHandle, button);
            EXPECT_EQ(controllerState, from);
        }
}

// Selection and mode callbacks act on the commit event only.
TEST_F(ProgramState, OtherEventsThanCommitChangeNothing) {
    LaserScans[0][0] = patternSlot(0, 2); // a mode 7 slot, nothing like the panel
    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_CONST_FREQ, 1), 0);
    // RAM loaded is chosen because a selection that took effect would change it to ready, whereas
    // from ready or unloaded the state would not move.
    controllerState = STATE_RAM_LOADED;
    const PanelView before = viewPanel(panelHandle);
    // Calls the procedures directly, since working the widgets would send the commit event. Five
    // callbacks with three events each are compared with the one view taken beforehand, so a
    // change made by any call also shows in the later ones.
    for (auto callback : {LASERSELECT_CALLBACK, CONFIG_NUM_CALLBACK, ConstFreqCallback,
                          DDSScanCallback, DACScanCallback})
        for (int event : {0, 2, EVENT_TIMER_TICK}) {
            EXPECT_EQ(callback(panelHandle, 0, event, nullptr, 0, 0), 0);
            const PanelView after = viewPanel(panelHandle);
            EXPECT_EQ(after.state, before.state);
            EXPECT_EQ(after.scanMode, before.scanMode);
            EXPECT_EQ(after.freq, before.freq);
            EXPECT_EQ(after.constFreq, before.constFreq);
            EXPECT_EQ(after.ddsScan, before.ddsScan);
            EXPECT_EQ(after.dacScan, before.dacScan);
        }
}

} // namespace
