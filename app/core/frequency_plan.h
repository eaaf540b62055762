// Choice of the phase-detector divider for a lock frequency, and the DDS
// output frequency that corresponds to it.
#pragma once

// Index 0..2 into the divider list 1, 2, 4: where the last search stopped.
// One per thread, like LibErrors and ddsClock.
extern thread_local int dividerIndex;

// Moves dividerIndex to a band holding frequency (200..6400 MHz). Returns 0
// when no divider command is needed, else the divider of the final index.
int checkDividerSetting(double frequency);
// |frequency| / (16 x divider at dividerIndex), MHz.
double calcFreq(double frequency);

// The divider list and the band of lock frequencies of each index (MHz, both
// ends included), for whoever explains a choice the search made.
constexpr int DIVIDER_COUNT = 3;
int dividerAt(int index);
double dividerBandLow(int index);
double dividerBandHigh(int index);
