/*
 * Defines the panel's shared variables, starting unloaded in constant-frequency mode.
 */
#include "app/panel.h"

int panelHandle = -1;
int controllerState = STATE_UNLOADED;
int scanMode = MODE_CONST_FREQ;
