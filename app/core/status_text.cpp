/*
 * Builds one-line summaries of journal entries: the public functions gather parts such as time,
 * action, target and outcome, and a shared helper puts the separator between them. The entry's
 * outcome selects the wording, while the caller supplies the success and failure texts. The
 * controller status line takes the heading function's result as its first part, so both begin
 * alike. Laser names and hosts are converted from code page 1252 to UTF-8 on the way.
 */
#include "app/core/status_text.h"

#include "app/core/cp1252.h"
#include "app/status_messages.h"

#include <ctime>
#include <initializer_list>

namespace {

const char *actionLabel(JournalAction action) {
    switch (action) {
    case JournalAction::RamLoad:
        return msg::status::kRamLoad;
    case JournalAction::FlashSave:
        return msg::status::kFlashSave;
    case JournalAction::FlashRun:
        return msg::status::kFlashRun;
    case JournalAction::Reset:
        return msg::status::kReset;
    case JournalAction::LaserFile:
        return msg::status::kLaserFile;
    }
    // Without a default case, a compiler that checks enum switches can point out an action added
    // later; until it has a case, its label is empty.
    return "";
}

std::string actionName(const JournalEntry &entry) {
    const char *label = actionLabel(entry.action);
    return entry.slot ? msg::status::withSlot(label, *entry.slot) : std::string(label);
}

// A message on one line: each run of line breaks becomes one space, and
// none is left at either end.
std::string oneLine(const std::string &text) {
    std::string line;
    bool pendingSpace = false;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            // A break only marks a space as owed, and only once there is text; the space is
            // written before the next ordinary character. So "\nA\r\nB\n" becomes "A B".
            pendingSpace = !line.empty();
            continue;
        }
        if (pendingSpace)
            line += ' ';
        pendingSpace = false;
        line += c;
    }
    return line;
}

std::string outcomeText(const JournalEntry &entry, const std::string &success,
                        const std::string &failure) {
    switch (entry.outcome) {
    case JournalOutcome::Sent:
    case JournalOutcome::Loaded:
    case JournalOutcome::Written:
    case JournalOutcome::Built:
        return success;
    case JournalOutcome::Refused: {
        // Counts the messages beyond the one quoted: three give 2. Casting before the subtraction
        // makes an empty list give -1 instead of a wrapped unsigned value.
        const int more = static_cast<int>(entry.messages.size()) - 1;
        return msg::status::refused(entry.messages.empty() ? "" : oneLine(entry.messages[0]), more);
    }
    case JournalOutcome::Failed:
        return msg::status::failed(oneLine(failure));
    }
    return "";
}

// The test looks at the text so far, not at the part: an empty first part brings no separator, but
// an empty later one still does.
std::string joined(std::initializer_list<std::string> parts) {
    std::string line;
    for (const std::string &part : parts)
        line += (line.empty() ? "" : msg::status::kSeparator) + part;
    return line;
}

} // namespace

std::string statusClock(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    // The _r form fills this call's own struct, so calls on other threads cannot overwrite it.
    localtime_r(&t, &local);
    char buf[16] = {};
    std::strftime(buf, sizeof buf, "%H:%M:%S", &local);
    return buf;
}

std::string controllerHeadingText(const std::string &clock, const JournalEntry &entry) {
    return joined({clock, actionName(entry), cp1252ToUtf8(entry.name),
                   cp1252ToUtf8(entry.host) + ":" + std::to_string(entry.port)});
}

std::string controllerStatusText(const std::string &clock, const JournalEntry &entry, int commands,
                                 int bytes, const std::string &failure) {
    return joined({controllerHeadingText(clock, entry),
                   outcomeText(entry, msg::status::sent(commands, bytes), failure)});
}

std::string laserFileStatusText(const std::string &clock, const JournalEntry &entry) {
    // The first message stands in as the failure reason; for a refusal, outcomeText reads the
    // entry's messages itself.
    const std::string reason = entry.messages.empty() ? "" : entry.messages[0];
    return joined({clock, actionLabel(entry.action), entry.file,
                   outcomeText(entry, msg::status::kLoaded, reason)});
}
