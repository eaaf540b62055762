// Shared pieces of the plan tests: a laser record with a chosen DDS clock and
// charge-pump settings, and settings written as one line.
#pragma once

#include "app/core/plan.h"
#include "app/panel.h"
#include "tests/sequence/list_text.h"

inline LaserProperty planLaser(double ddsClockMHz = 1000.0, int cp1 = 0, int cp2 = 0, int cp3 = 0) {
    LaserProperty laser = exampleLaser("Probe");
    laser.ddsClock = ddsClockMHz;
    laser.cpSetting1 = cp1;
    laser.cpSetting2 = cp2;
    laser.cpSetting3 = cp3;
    return laser;
}

inline PlanSetting constant(double freq) {
    return {0, MODE_CONST_FREQ, freq, 0.0, 0.0};
}

inline PlanSetting ddsScan(double freq, double endFreq, double scanTime) {
    return {0, MODE_DDS_SCAN, freq, endFreq, scanTime};
}
