// The RAM load: the event list of the selected mode, checked, wrapped as
// sequencer events and written to the laser's controller.
#pragma once

#include "app/core/command_list.h"
#include "app/tables.h"

// A list of this many entries or more (counter value) holds 39 commands or
// more, past what the controller's sequencer takes: the build refuses it.
constexpr int EVENT_LIST_COUNT_LIMIT = 40;

// Sequencer event marker put in front of every command but the first and
// the start command.
constexpr unsigned char EVENT_MARKER = 0xC1;

// Outcome of one build.
struct EventListBuild {
    CommandList list{RAM_LOAD_LIST_ENTRIES};
    // The DAC-scan mode builds nothing: the list is empty and there is
    // nothing to send.
    bool dacScanRequested = false;
};

// Builds the RAM-load list for laser in mode with the lock frequency, end
// frequency (MHz) and scan time (ms). Empties LibErrors first; every rejected
// value then leaves a message there, and a list is fit to send only when
// LibErrors is empty afterwards. Sets ddsClock and dividerIndex as it goes.
EventListBuild buildEventList(const LaserProperty &laser, int mode, double freq, double endFreq,
                              double scanTime);

// The last steps of a build: the event marker in front of entries 2 onward,
// the start command appended unwrapped, and the command-limit check.
void finishEventList(CommandList &list);
