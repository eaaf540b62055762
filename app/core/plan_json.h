// The plan of a setting as one JSON object, keys in a fixed order: laser,
// name, mode, accepted, messages, fields, divider, ddsClockMHz, lock, scan
// (DDS scan only), warnings, hex. A value the plan does not have (a refused
// word, the rate of a zero time word) is left out rather than invented.
#pragma once

#include "app/core/plan.h"

#include <nlohmann/json.hpp>

nlohmann::ordered_json planJson(const SettingPlan &plan);
