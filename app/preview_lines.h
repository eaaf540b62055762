// The preview's lines for a plan: the verdict, the divider and lock, the real
// scan beside the requested one, the warnings, and each refusal with the value
// it concerns and what would pass.
#pragma once

#include "app/core/plan.h"

#include <string>
#include <vector>

enum class PreviewTone {
    Plain,
    Warning, // amber: sent all the same
    Refusal, // red: the RAM load would send nothing
};

struct PreviewLine {
    std::string text;
    PreviewTone tone = PreviewTone::Plain;

    bool operator==(const PreviewLine &) const = default;
};

// `record` is the laser's: its host and port lead the first line.
std::vector<PreviewLine> previewLines(const SettingPlan &plan, const PlanSetting &setting,
                                      const LaserProperty &record);

// The panel's label of a plan field ("Lock frequency"); empty for a message
// that no value carries.
const char *previewFieldLabel(const std::string &field);
