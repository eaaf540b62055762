#include "app/preview_lines.h"

#include "app/preview_messages.h"

namespace {

namespace text = msg::preview;

void plain(std::vector<PreviewLine> &out, std::string line) {
    out.push_back({std::move(line), PreviewTone::Plain});
}

void lockLines(std::vector<PreviewLine> &out, int divider, const LockPlan &lock) {
    std::optional<unsigned long> word;
    if (lock.tuningWord)
        word = *lock.tuningWord;
    plain(out, text::dividerLine(divider, lock.ddsMHz, word));
    if (lock.actualMHz)
        plain(out, text::lockLine(*lock.actualMHz, *lock.errorHz));
    else
        out.push_back({text::kNoLock, PreviewTone::Refusal});
}

void scanLines(std::vector<PreviewLine> &out, const ScanPlan &scan, double scanTime) {
    if (!scan.words) {
        out.push_back({text::kNoScan, PreviewTone::Refusal});
        return;
    }
    std::optional<double> requestedRate;
    if (scanTime > 0)
        requestedRate = scan.requestedSpanMHz / scanTime;
    plain(out, text::spanLine(scan.words->actualSpanMHz, scan.requestedSpanMHz));
    plain(out, text::endLine(scan.actualEndMHz, scan.requestedEndMHz));
    plain(out, text::rateLine(scan.rateMHzPerMs, requestedRate));
}

// The mode's range in the buttons' words; the others as the plan gives them.
std::string shownRange(const PlanRefusal &refusal) {
    return refusal.field == plan_field::kMode ? text::kModeRange : refusal.range;
}

bool explained(const std::string &message, const std::vector<PlanRefusal> &fields) {
    for (const PlanRefusal &refusal : fields)
        if (refusal.message == message)
            return true;
    return false;
}

void refusalLines(std::vector<PreviewLine> &out, const SettingPlan &plan) {
    for (const PlanRefusal &refusal : plan.fields)
        out.push_back({text::refusalLine(previewFieldLabel(refusal.field), refusal.message,
                                         shownRange(refusal)),
                       PreviewTone::Refusal});
    // Every message the RAM load would show is shown, tied to a value or not.
    for (const std::string &message : plan.messages)
        if (!explained(message, plan.fields))
            out.push_back({text::refusalLine("", message, ""), PreviewTone::Refusal});
}

} // namespace

const char *previewFieldLabel(const std::string &field) {
    static constexpr struct {
        const char *field;
        const char *label;
    } kLabels[] = {
        {plan_field::kMode, text::kModeLabel},
        {plan_field::kFreq, text::kFreqLabel},
        {plan_field::kEndFreq, text::kEndFreqLabel},
        {plan_field::kScanTime, text::kScanTimeLabel},
        {plan_field::kCpSetting1, text::kCpSetting1Label},
        {plan_field::kCpSetting2, text::kCpSetting2Label},
        {plan_field::kCpSetting3, text::kCpSetting3Label},
        {plan_field::kList, text::kListLabel},
    };
    for (const auto &entry : kLabels)
        if (field == entry.field)
            return entry.label;
    return "";
}

std::vector<PreviewLine> previewLines(const SettingPlan &plan, const PlanSetting &setting) {
    std::vector<PreviewLine> out;
    out.push_back(
        {text::verdictLine(plan.name, plan.laser, plan.ddsClockMHz, plan.accepted, plan.hex.size()),
         plan.accepted ? PreviewTone::Plain : PreviewTone::Refusal});
    if (plan.divider && plan.lock)
        lockLines(out, *plan.divider, *plan.lock);
    else if (plan.accepted)
        plain(out, text::kNoModeCommands);
    if (plan.scan)
        scanLines(out, *plan.scan, setting.scanTime);
    for (const std::string &warning : plan.warnings)
        out.push_back({text::warningLine(warning), PreviewTone::Warning});
    refusalLines(out, plan);
    return out;
}
