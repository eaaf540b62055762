// The two status lamps follow controllerState on every timer tick. A blinking
// lamp is toggled once per tick: its phase is the lamp's own current value.
#include "app/callbacks.h"
#include "app/panel.h"
#include "app/panel_looks.h"
#include "platform/userint.h"

namespace {

void toggleLamp(int lamp) {
    int lit = 0;
    GetCtrlVal(panelHandle, lamp, &lit);
    SetCtrlVal(panelHandle, lamp, lit == 0 ? 1 : 0);
}

void showLamps(int state) {
    switch (state) {
    case STATE_UNLOADED:
        SetCtrlAttribute(panelHandle, PANEL_READY_LED, ATTR_ON_COLOR, VAL_RED);
        SetCtrlAttribute(panelHandle, PANEL_RUN_LED, ATTR_ON_COLOR, VAL_RED);
        SetCtrlVal(panelHandle, PANEL_READY_LED, 1);
        SetCtrlVal(panelHandle, PANEL_RUN_LED, 1);
        break;
    case STATE_READY:
        SetCtrlAttribute(panelHandle, PANEL_READY_LED, ATTR_ON_COLOR, VAL_GREEN);
        toggleLamp(PANEL_READY_LED);
        SetCtrlAttribute(panelHandle, PANEL_RUN_LED, ATTR_ON_COLOR, VAL_RED);
        SetCtrlVal(panelHandle, PANEL_RUN_LED, 1);
        break;
    case STATE_RAM_LOADED:
        SetCtrlVal(panelHandle, PANEL_READY_LED, 1);
        SetCtrlAttribute(panelHandle, PANEL_RUN_LED, ATTR_ON_COLOR, VAL_GREEN);
        toggleLamp(PANEL_RUN_LED);
        break;
    case STATE_FLASH_SAVED:
        SetCtrlVal(panelHandle, PANEL_READY_LED, 1);
        SetCtrlVal(panelHandle, PANEL_RUN_LED, 1);
        break;
    default:
        break;
    }
}

} // namespace

int TIMER_CALLBACK(int, int, int event, void *, int, int) {
    if (event == EVENT_TIMER_TICK) {
        showLamps(controllerState);
        // The buttons follow the state as the lamps do, whoever moved it.
        showActionLooks();
    }
    return 0;
}
