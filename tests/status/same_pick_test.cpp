// Picking the laser that is already selected is no change; a new pick and the
// slot control still bring back the stored values.
#include "app/panel.h"
#include "platform/panel_access.h"
#include "platform/userint.h"
#include "tests/app/app_support.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

class SamePick : public ProgramPanel {
  protected:
    PopupRecorder popups;
};

TEST_F(SamePick, PickingTheSelectedLaserKeepsFieldsAndState) {
    for (int l = 0; l < LASER_COUNT; ++l)
        for (int s = 0; s < SLOT_COUNT; ++s)
            LaserScans[l][s] = patternSlot(l, s);
    chooseLaser(panelHandle, 1);
    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_FREQ, 4321.5), 0); // typed by the operator
    controllerState = STATE_RAM_LOADED;
    const PanelView before = viewPanel(panelHandle);

    auto *ring = qobject_cast<QComboBox *>(panelControl(panelHandle, PANEL_LASER));
    ASSERT_NE(ring, nullptr);
    // What the ring does when the operator picks the current item from its list.
    emit ring->activated(ring->currentIndex());
    const PanelView after = viewPanel(panelHandle);
    EXPECT_EQ(after.state, STATE_RAM_LOADED);
    EXPECT_EQ(after.freq, 4321.5);
    EXPECT_EQ(after.endFreq, before.endFreq);
    EXPECT_EQ(after.scanMode, before.scanMode);

    // The slot control still restores the stored values.
    chooseSlot(panelHandle, 3);
    EXPECT_EQ(viewPanel(panelHandle).freq, patternSlot(1, 3).lockFreq);
    EXPECT_EQ(controllerState, STATE_READY);

    // A pick that moves the ring is a change as before.
    controllerState = STATE_RAM_LOADED;
    chooseLaser(panelHandle, 2);
    EXPECT_EQ(viewPanel(panelHandle).freq, patternSlot(2, 3).lockFreq);
    EXPECT_EQ(controllerState, STATE_READY);
}

} // namespace
