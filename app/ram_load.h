// The RAM load as the panel runs it.
#pragma once

// The RAM load as the panel runs it: reads the laser, lock frequency, end
// frequency and scan time from the panel, builds, then either reviews the
// messages with the operator or writes the list; STATE_RAM_LOADED on success.
void sendEventList();

// Panel callback of the RAM-load button.
int RAM_LOAD_CALLBACK(int panel, int control, int event, void *callbackData, int eventData1,
                      int eventData2);
