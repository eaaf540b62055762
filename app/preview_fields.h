// What the preview does to the value fields themselves: the mark on a control
// whose value a refusal concerns, and tooltips with each field's unit and
// what passes for the selected laser.
#pragma once

#include "app/core/plan.h"

// Marks the controls that the plan's refusals concern and clears the mark
// from the others; no plan clears every mark.
void markRefusedControls(const SettingPlan *plan);

// Tooltips of the lock frequency, end frequency and scan time fields. Without
// a laser (no plan) only the divider bands bound the lock frequency.
void setFieldTips(const SettingPlan *plan, const PlanSetting &setting);
