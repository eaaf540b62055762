/*
 * Turns a finished SettingPlan into one JSON object: planJson writes the top-level keys and hands
 * the lock, the scan and the refusals to a helper each. The ordered JSON type keeps keys in
 * insertion order, so the order of the assignments is the order of the output. Numbers go in
 * unrounded, unlike in the plan's text form.
 */
#include "app/core/plan_json.h"

#include "app/core/message_text.h"

namespace {

using Json = nlohmann::ordered_json;

// The test is on the optional, not on its value, so a real 0, such as the errorHz of an exact
// lock, is still written.
template <typename T> void putIf(Json &object, const char *key, const std::optional<T> &value) {
    if (value)
        object[key] = *value;
}

Json lockJson(const LockPlan &lock) {
    Json out = Json::object();
    out["requestedMHz"] = lock.requestedMHz;
    // ddsMHz still holds its default 0 when the lock was not built; returning here keeps that 0
    // from reading as a result.
    if (!lock.notBuiltFor.empty()) {
        out["notBuiltFor"] = lock.notBuiltFor;
        return out;
    }
    out["ddsMHz"] = lock.ddsMHz;
    putIf(out, "tuningWord", lock.tuningWord);
    putIf(out, "actualDdsMHz", lock.actualDdsMHz);
    putIf(out, "actualMHz", lock.actualMHz);
    putIf(out, "errorHz", lock.errorHz);
    return out;
}

Json scanJson(const ScanPlan &scan) {
    Json out = Json::object();
    out["requestedEndMHz"] = scan.requestedEndMHz;
    out["requestedSpanMHz"] = scan.requestedSpanMHz;
    if (!scan.notBuiltFor.empty())
        out["notBuiltFor"] = scan.notBuiltFor;
    // The words join the scan object's own keys rather than a nested object.
    if (scan.words) {
        out["stepWord"] = scan.words->stepWord;
        out["intervalWord"] = scan.words->intervalWord;
        out["timeWordMs"] = scan.words->timeWordMs;
        out["steps"] = scan.words->steps;
        out["actualSpanMHz"] = scan.words->actualSpanMHz;
    }
    putIf(out, "actualEndMHz", scan.actualEndMHz);
    putIf(out, "rateMHzPerMs", scan.rateMHzPerMs);
    putIf(out, "spanErrorPercent", scan.spanErrorPercent);
    return out;
}

// Starting from an array makes a plan without refusals give [] and not null.
Json fieldsJson(const std::vector<PlanRefusal> &fields) {
    Json out = Json::array();
    for (const PlanRefusal &f : fields)
        out.push_back(
            Json{{"field", f.field}, {"message", messageText(f.message)}, {"range", f.range}});
    return out;
}

} // namespace

nlohmann::ordered_json planJson(const SettingPlan &plan) {
    Json out = Json::object();
    out["laser"] = plan.laser;
    out["name"] = plan.name;
    out["mode"] = planModeName(plan.mode);
    out["accepted"] = plan.accepted;
    out["messages"] = messageTexts(plan.messages);
    out["fields"] = fieldsJson(plan.fields);
    putIf(out, "divider", plan.divider);
    out["ddsClockMHz"] = plan.ddsClockMHz;
    if (plan.lock)
        out["lock"] = lockJson(*plan.lock);
    if (plan.scan)
        out["scan"] = scanJson(*plan.scan);
    out["warnings"] = messageTexts(plan.warnings);
    out["hex"] = plan.hex;
    return out;
}
