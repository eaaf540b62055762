// The plan of a setting for a person: a head line with the verdict, the
// divider, the lock, the scan, the warnings, the refusals with what would
// pass, then the commands in hex. Every line ends in a line break.
#pragma once

#include "app/core/plan.h"

#include <string>

std::string planText(const SettingPlan &plan);
