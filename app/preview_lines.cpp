/*
 * Turns a finished plan into toned text lines. previewLines sets the sequence: the verdict, then
 * the lock or the reason there is none, the scan, the warnings and last the refusals. The helpers
 * append to one vector, so the order of calls is the order of the lines. The wording comes from
 * msg::preview; this code decides which lines appear and in which tone.
 */
#include "app/preview_lines.h"

#include "app/core/cp1252.h"
#include "app/preview_messages.h"

namespace {

namespace text = msg::preview;

// Bytes of the commands written as "C1 A1": two digits and a space each.
std::size_t listBytes(const std::vector<std::string> &hex) {
    // Each byte takes three characters except the last, which has no space after it; adding 1
    // makes up for that. "C1 A1" has 5 characters: (5 + 1) / 3 = 2 bytes.
    std::size_t bytes = 0;
    for (const std::string &command : hex)
        bytes += (command.size() + 1) / 3;
    return bytes;
}

void plain(std::vector<PreviewLine> &out, std::string line) {
    out.push_back({std::move(line), PreviewTone::Plain});
}

// errorHz is read without a test of its own, so a plan that sets actualMHz must set errorHz too.
// The divider line comes even when the lock is refused.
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
    // Without command words there is no real span, end or rate to compare, so the refusal stands
    // alone.
    if (!scan.words) {
        out.push_back({text::kNoScan, PreviewTone::Refusal});
        return;
    }
    // A scan time of zero or below leaves the requested rate empty, which avoids the division and
    // drops that part of the line. 500 MHz in 10 ms asks for 50 MHz/ms.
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

// Matches on the exact text, so a message already shown with its field is not listed twice.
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
    // Compares by content; an unknown field gives the empty label, which refusalLine shows without
    // a prefix.
    for (const auto &entry : kLabels)
        if (field == entry.field)
            return entry.label;
    return "";
}

namespace {

// A mode whose commands were not built: one line names the value to mend.
void notBuiltLine(std::vector<PreviewLine> &out, const std::string &field) {
    out.push_back({text::notBuiltLine(previewFieldLabel(field)), PreviewTone::Refusal});
}

} // namespace

std::vector<PreviewLine> previewLines(const SettingPlan &plan, const PlanSetting &setting,
                                      const LaserProperty &record) {
    std::vector<PreviewLine> out;
    const text::VerdictTarget target{plan.name, plan.laser, cp1252ToUtf8(laserText(record.host)),
                                     record.port, plan.ddsClockMHz};
    out.push_back({text::verdictLine(target, plan.accepted, plan.hex.size(), listBytes(plan.hex)),
                   plan.accepted ? PreviewTone::Plain : PreviewTone::Refusal});
    // The unbuilt case comes first because such a plan still carries a lock object, whose figures
    // must not be shown. A refused plan without a lock gets no line here.
    if (plan.lock && !plan.lock->notBuiltFor.empty())
        notBuiltLine(out, plan.lock->notBuiltFor);
    else if (plan.divider && plan.lock)
        lockLines(out, *plan.divider, *plan.lock);
    else if (plan.accepted)
        plain(out, text::kNoModeCommands);
    if (plan.scan && plan.scan->notBuiltFor.empty())
        scanLines(out, *plan.scan, setting.scanTime);
    for (const std::string &warning : plan.warnings)
        out.push_back({text::warningLine(warning), PreviewTone::Warning});
    refusalLines(out, plan);
    return out;
}
