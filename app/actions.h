// Panel callbacks of the DDS-reset, flash-save and flash-run buttons.
#pragma once

#include "app/core/controller_actions.h"

// Panel callbacks of the DDS-reset, flash-save and flash-run buttons.
int RESET_CALLBACK(int panel, int control, int event, void *callbackData, int eventData1,
                   int eventData2);
int FLASH_LOAD_CALLBACK(int panel, int control, int event, void *callbackData, int eventData1,
                        int eventData2);
int FLASH_TEST_CALLBACK(int panel, int control, int event, void *callbackData, int eventData1,
                        int eventData2);
