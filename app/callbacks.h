// Every callback that the panel file binds by name. They run on the event
// loop's one thread, one at a time; control callbacks return 0 always.
#pragma once

#define ORVENDEL_CTRL_CALLBACK(name)                                                               \
    int name(int panel, int control, int event, void *callbackData, int eventData1, int eventData2)
#define ORVENDEL_MENU_CALLBACK(name)                                                               \
    void name(int menuBar, int menuItem, void *callbackData, int panel)

// Selection of laser, slot and mode.
ORVENDEL_CTRL_CALLBACK(LASERSELECT_CALLBACK);
ORVENDEL_CTRL_CALLBACK(CONFIG_NUM_CALLBACK);
ORVENDEL_CTRL_CALLBACK(ConstFreqCallback);
ORVENDEL_CTRL_CALLBACK(DDSScanCallback);
ORVENDEL_CTRL_CALLBACK(DACScanCallback);
ORVENDEL_CTRL_CALLBACK(EXIT_CALLBACK);

// Controller actions.
ORVENDEL_CTRL_CALLBACK(RAM_LOAD_CALLBACK);
ORVENDEL_CTRL_CALLBACK(FLASH_LOAD_CALLBACK);
ORVENDEL_CTRL_CALLBACK(FLASH_TEST_CALLBACK);
ORVENDEL_CTRL_CALLBACK(RESET_CALLBACK);

// Status lamps.
ORVENDEL_CTRL_CALLBACK(TIMER_CALLBACK);

// Laser settings menu.
ORVENDEL_MENU_CALLBACK(LSET_LOAD_CALLBACK);
ORVENDEL_MENU_CALLBACK(LSET_SAVE_CALLBACK);
ORVENDEL_MENU_CALLBACK(LSET_EDIT_CALLBACK);

// Registers all of the above under their names, so that loading the panel
// file binds them.
void registerPanelCallbacks();

// Shows the stored slot of the selected laser and slot number.
void updateDisplay();
