// A RAM-load setting from a script's arguments: the mode by its name in the
// command-line tool's words (or its number) and finite numbers.
#pragma once

#include "app/core/plan.h"

#include <pybind11/pybind11.h>

PlanSetting settingFrom(int laserIndex, const pybind11::object &mode, double freqMHz,
                        double endFreqMHz, double scanTimeMs);
