/*
 * Turns a finished plan into text by appending whole lines to one string, which planText owns and
 * passes to each helper in turn. Optional parts that the plan lacks leave no lines, while the
 * command part says so when there are no commands. The wording comes from the plan messages; the
 * code here picks which lines appear and in what order.
 */
#include "app/core/plan_text.h"

#include "app/core/plan_messages.h"

namespace {

void line(std::string &out, const std::string &text) {
    out += text;
    out += '\n';
}

void lockLines(std::string &out, const LockPlan &lock) {
    // A non-empty notBuiltFor replaces the result: the request is shown with that text, and the
    // DDS frequency and tuning word are not read.
    if (!lock.notBuiltFor.empty()) {
        line(out, msg::plan::lockRequestLine(lock.requestedMHz));
        line(out, msg::plan::lockNotBuilt(lock.notBuiltFor));
        return;
    }
    line(out, msg::plan::lockLine(lock.requestedMHz, lock.ddsMHz));
    // tuningWord vouches for the three values beside it, which are dereferenced without a test, so
    // whoever fills the plan must set all four together.
    if (lock.tuningWord)
        line(out, msg::plan::lockWordLine(*lock.tuningWord, *lock.actualDdsMHz, *lock.actualMHz,
                                          *lock.errorHz));
    else
        line(out, msg::plan::kLockRefused);
}

void scanLines(std::string &out, const ScanPlan &scan) {
    line(out, msg::plan::scanLine(scan.requestedEndMHz, scan.requestedSpanMHz));
    if (!scan.notBuiltFor.empty()) {
        line(out, msg::plan::scanNotBuilt(scan.notBuiltFor));
        return;
    }
    if (!scan.words) {
        line(out, msg::plan::kScanRefused);
        return;
    }
    const ScanWords &w = *scan.words;
    line(out, msg::plan::scanWordLine(w.stepWord, w.intervalWord, w.timeWordMs, w.steps));
    line(out, msg::plan::scanRealLine(w.actualSpanMHz, scan.actualEndMHz, scan.rateMHzPerMs,
                                      scan.spanErrorPercent));
}

void commandLines(std::string &out, const std::vector<std::string> &hex) {
    if (hex.empty()) {
        line(out, msg::plan::kNoCommands);
        return;
    }
    line(out, msg::plan::kCommandsHead);
    for (const std::string &command : hex)
        line(out, "  " + command);
}

} // namespace

std::string planText(const SettingPlan &plan) {
    std::string out;
    line(out, msg::plan::headLine(plan.laser, plan.name, planModeName(plan.mode), plan.ddsClockMHz,
                                  plan.accepted));
    // The verdict in the head line ends nothing: each part is tested for itself, so a refused plan
    // still shows the parts it holds.
    if (plan.divider)
        line(out, msg::plan::dividerLine(*plan.divider));
    if (plan.lock)
        lockLines(out, *plan.lock);
    if (plan.scan)
        scanLines(out, *plan.scan);
    for (const std::string &warning : plan.warnings)
        line(out, msg::plan::warningLine(warning));
    for (const PlanRefusal &f : plan.fields)
        line(out, msg::plan::refusalLine(f.message, f.field, f.range));
    commandLines(out, plan.hex);
    return out;
}
