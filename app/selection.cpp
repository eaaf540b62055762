// Choice of laser, slot and mode, and the display of the selected stored slot.
#include "app/callbacks.h"
#include "app/mode_fields.h"
#include "app/panel.h"
#include "app/panel_looks.h"
#include "app/preview.h"
#include "app/tables.h"
#include "platform/userint.h"

namespace {

// The mode buttons only show scanMode; each mode lights exactly its own.
struct ModeButtons {
    // Control ids, not values. Together the three must cover all the mode buttons, or an old one
    // could stay lit beside the new one.
    int lit;
    int darkFirst;
    int darkSecond;
};

// The value fields keep what was typed. scanMode must be set before refreshPreview, as the
// preview's code reads the mode from that global.
void selectMode(int panel, int mode, const ModeButtons &b) {
    SetCtrlVal(panel, b.darkFirst, 0);
    SetCtrlVal(panel, b.darkSecond, 0);
    SetCtrlVal(panel, b.lit, 1);
    scanMode = mode;
    showModeFields(panel, mode);
    refreshPreview();
}

int selectionChanged(int event) {
    if (event != EVENT_COMMIT)
        return 0;
    updateDisplay();
    // A new laser or slot no longer stands for what was loaded or saved, so these two states fall
    // back to ready; other states stay.
    if (controllerState == STATE_RAM_LOADED || controllerState == STATE_FLASH_SAVED)
        controllerState = STATE_READY;
    showActionLooks();
    return 0;
}

} // namespace

// Overwrites the value fields and scanMode with the stored slot, so typed values are lost. Laser
// and slot index LaserScans directly, so both controls may offer only indexes the table has.
void updateDisplay() {
    int laser = 0;
    int slot = 0;
    GetCtrlVal(panelHandle, PANEL_LASER, &laser);
    GetCtrlVal(panelHandle, PANEL_CONFIG_NUM, &slot);
    const ScanSlot &stored = LaserScans[laser][slot];
    SetCtrlVal(panelHandle, PANEL_FREQ, stored.lockFreq);
    SetCtrlVal(panelHandle, PANEL_END_FREQ, stored.endFreq);
    SetCtrlVal(panelHandle, PANEL_SCAN_TIME, stored.scanTime);
    scanMode = stored.mode;
    // All three go dark first, because the switch below lights one at most.
    SetCtrlVal(panelHandle, PANEL_DAC_SCAN, 0);
    SetCtrlVal(panelHandle, PANEL_DDS_SCAN, 0);
    SetCtrlVal(panelHandle, PANEL_CONST_FREQ, 0);
    switch (scanMode) {
    case MODE_CONST_FREQ:
        SetCtrlVal(panelHandle, PANEL_CONST_FREQ, 1);
        break;
    case MODE_DDS_SCAN:
        SetCtrlVal(panelHandle, PANEL_DDS_SCAN, 1);
        break;
    case MODE_DAC_SCAN:
        SetCtrlVal(panelHandle, PANEL_DAC_SCAN, 1);
        break;
    default: // a stored mode outside the three lights none
        break;
    }
    showModeFields(panelHandle, scanMode);
    refreshPreview();
}

// Picking the laser already selected is not a change: typed values and the
// state stay.
int LASERSELECT_CALLBACK(int panel, int control, int event, void *, int, int) {
    // Starts as moved, so a pick whose attribute cannot be read counts as a change.
    int moved = 1;
    if (event == EVENT_COMMIT && GetCtrlAttribute(panel, control, ATTR_PICK_MOVED, &moved) == 0 &&
        moved == 0)
        return 0;
    return selectionChanged(event);
}

// There is no test for an unmoved pick here: a commit on the same slot puts its stored values back
// over typed ones.
int CONFIG_NUM_CALLBACK(int, int, int event, void *, int, int) {
    return selectionChanged(event);
}

// Here and in the two callbacks below, the first id listed is the button that lights.
int ConstFreqCallback(int panel, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        selectMode(panel, MODE_CONST_FREQ, {PANEL_CONST_FREQ, PANEL_DAC_SCAN, PANEL_DDS_SCAN});
    return 0;
}

int DDSScanCallback(int panel, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        selectMode(panel, MODE_DDS_SCAN, {PANEL_DDS_SCAN, PANEL_DAC_SCAN, PANEL_CONST_FREQ});
    return 0;
}

int DACScanCallback(int panel, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        selectMode(panel, MODE_DAC_SCAN, {PANEL_DAC_SCAN, PANEL_CONST_FREQ, PANEL_DDS_SCAN});
    return 0;
}
