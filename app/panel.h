// The operator panel as the program sees it: control numbers, state values and
// the two state variables.
#pragma once

// Panel number inside the panel file.
constexpr int PANEL = 1;

// Control numbers carried by the panel file's controls.
constexpr int PANEL_LASER = 2;       // ring of four lasers, values 0..3
constexpr int PANEL_END_FREQ = 3;    // end frequency of a scan, MHz
constexpr int PANEL_FREQ = 4;        // lock frequency, MHz
constexpr int PANEL_CONFIG_NUM = 7;  // configuration slot 0..4
constexpr int PANEL_SCAN_TIME = 10;  // scan time, ms
constexpr int PANEL_RUN_LED = 12;    // lamp
constexpr int PANEL_READY_LED = 13;  // lamp
constexpr int PANEL_CONST_FREQ = 17; // mode button
constexpr int PANEL_DAC_SCAN = 18;   // mode button
constexpr int PANEL_DDS_SCAN = 19;   // mode button

// controllerState: the panel's view of the controller.
constexpr int STATE_UNLOADED = -1;   // no laser file read yet; no controller action possible
constexpr int STATE_READY = 0;       // laser properties loaded
constexpr int STATE_RAM_LOADED = 1;  // a sequence was written to the controller's RAM
constexpr int STATE_FLASH_SAVED = 2; // that sequence was saved into a flash slot

// scanMode values; a stored slot may carry any other value.
constexpr int MODE_CONST_FREQ = 0;
constexpr int MODE_DDS_SCAN = 1;
constexpr int MODE_DAC_SCAN = 2;

extern int panelHandle;
extern int controllerState;
extern int scanMode;
