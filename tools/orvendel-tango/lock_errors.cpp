/*
 * Turns the report of an action into the exception a Tango client sees. throwIfNotDone chooses by
 * outcome: a refusal is worded from the refused fields, a failure from the first message and the
 * printed lines. A done action passes through quietly unless its report carries a reason about the
 * slot file.
 */
#include "tools/orvendel-tango/lock_errors.h"

#include "tools/orvendel-tango/tango_messages.h"

#include <algorithm>
#include <map>
#include <tango.h>

namespace {

// The attribute a refused value of the build comes from.
std::string attributeOf(const std::string &field) {
    // Plan field names on the left, the names clients know from the attribute list on the right.
    static const std::map<std::string, std::string> kAttributes = {
        {plan_field::kMode, "Mode"},
        {plan_field::kFreq, "LockFrequency"},
        {plan_field::kEndFreq, "EndFrequency"},
        {plan_field::kScanTime, "ScanTime"},
        {"slot", "Slot"},
    };
    const auto found = kAttributes.find(field);
    // A field outside the table cannot be written as an attribute, so it is named as one of the
    // laser file.
    return found != kAttributes.end() ? found->second : msg::tango::kLaserFileField + field;
}

std::string joined(const std::vector<std::string> &lines, const char *gap) {
    std::string text;
    // The gap goes only between lines: "a" and "b" with "; " give "a; b". A single line comes out
    // unchanged.
    for (const std::string &line : lines)
        text += (text.empty() ? "" : gap) + line;
    return text;
}

std::string refusalReason(const ActionReport &report) {
    std::vector<std::string> named;
    for (const PlanRefusal &field : report.fields) {
        // Compared after wording, so two refusals of the same attribute with the same range are
        // named once, in the order they first came.
        const std::string one = msg::tango::refusedField(attributeOf(field.field), field.range);
        if (std::find(named.begin(), named.end(), one) == named.end())
            named.push_back(one);
    }
    return msg::tango::kRefusedReason + joined(named, "; ");
}

} // namespace

void throwIfNotDone(const ActionReport &report, const char *origin) {
    switch (report.outcome) {
    case JournalOutcome::Refused:
        // throw_exception does not return, so no case runs on into the next.
        Tango::Except::throw_exception(refusalReason(report), report.shown, origin);
    case JournalOutcome::Failed:
        Tango::Except::throw_exception(
            msg::tango::failedReason(report.hostPort,
                                     report.messages.empty() ? "" : report.messages.front()),
            joined(report.printed, "\n") + "\n" + report.hostPort, origin);
    case JournalOutcome::Sent:
    case JournalOutcome::Loaded: // outcomes of file actions and dry runs, not of a device's
    case JournalOutcome::Written:
    case JournalOutcome::Built:
        break;
    }
    // Reached only for the done outcomes: the client still gets an exception, though the action
    // itself went through.
    if (report.slotFileWhy)
        Tango::Except::throw_exception(msg::tango::kSlotFileReason,
                                       msg::tango::slotFileText(*report.slotFileWhy), origin);
}
