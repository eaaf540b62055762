/*
 * Turns the outcome of a panel action into a status line and a journal entry. A caller builds the
 * entry with panelEntry or ramLoadEntry, and reportDelivery or reportRefusal then sets its
 * outcome; reportLaserFile builds its own. The three reporters end in journalAndShow, which shows
 * the status before it appends, so a journal that cannot be written does not hold back the
 * operator's line.
 */
#include "app/panel_journal.h"

#include "app/panel.h"
#include "app/status_line.h"
#include "app/tables.h"
#include "platform/log_window.h"
#include "platform/posix/stdio_window.h"

#include <chrono>
#include <optional>

namespace {

// The journal follows the data folder of the environment; a new file is a new
// journal, which may say once again that it cannot be written.
Journal &currentJournal() {
    static std::optional<Journal> journal;
    // The path is worked out anew on each call. Replacing the journal destroys the old one, so a
    // reference from an earlier call must not be kept.
    if (!journal || journal->path() != defaultJournalPath())
        journal.emplace("orvendel");
    return *journal;
}

void journalAndShow(const JournalEntry &entry, const std::string &statusText) {
    const bool failed =
        entry.outcome == JournalOutcome::Refused || entry.outcome == JournalOutcome::Failed;
    showStatusLine(statusText, failed);
    journalPanelAction(entry);
}

} // namespace

void journalPanelAction(const JournalEntry &entry) {
    if (const std::optional<std::string> why = currentJournal().append(entry))
        StdioPrintf("%s\n", why->c_str());
}

StdioGroupLead::StdioGroupLead(const JournalEntry &entry) {
    leadNextStdioGroup(controllerHeadingText(statusClock(std::chrono::system_clock::now()), entry));
}

// Withdraws a lead that no line has used, so that it cannot head a later action's output.
StdioGroupLead::~StdioGroupLead() {
    dropStdioGroupLead();
}

JournalEntry panelEntry(JournalAction action, int laser) {
    JournalEntry entry;
    entry.action = action;
    // The range check guards the table access; an index outside it is still recorded, as the bare
    // number.
    if (laser >= 0 && laser < LASER_COUNT)
        setJournalLaser(entry, laser, LaserProperties[laser]);
    else
        entry.laser = laser;
    return entry;
}

JournalEntry ramLoadEntry(int laser, int mode, double freq, double endFreq, double scanTime) {
    JournalEntry entry = panelEntry(JournalAction::RamLoad, laser);
    // A slot may store some other mode, say 7; the entry's mode then keeps its default.
    if (mode == MODE_CONST_FREQ)
        entry.mode = JournalMode::Const;
    else if (mode == MODE_DDS_SCAN)
        entry.mode = JournalMode::DdsScan;
    else if (mode == MODE_DAC_SCAN)
        entry.mode = JournalMode::DacScan;
    entry.freqMHz = freq;
    entry.endFreqMHz = endFreq;
    entry.scanTimeMs = scanTime;
    return entry;
}

std::string reportDelivery(JournalEntry entry, const DeliveryOutcome &delivery, int commands,
                           const std::string &remark) {
    entry.outcome = delivery.failed() ? JournalOutcome::Failed : JournalOutcome::Sent;
    // Every line printed for the failure, as every program journals it.
    if (delivery.failed()) {
        entry.messages = delivery.lines;
        entry.cause = delivery.cause;
    }
    entry.hex = delivery.hex;
    // A delivery without failures gives an empty text here, since front() needs an element.
    const std::string first = delivery.failures.empty() ? "" : delivery.failures.front();
    const std::string clock = statusClock(std::chrono::system_clock::now());
    std::string text = controllerStatusText(clock, entry, commands, delivery.bytes, first);
    // The remark is only for a sent list, while the delivery's note below follows a failure too.
    if (entry.outcome == JournalOutcome::Sent)
        text += remark;
    if (!delivery.note.empty())
        text += " " + delivery.note;
    journalAndShow(entry, text);
    return clock;
}

void reportRefusal(JournalEntry entry, std::vector<std::string> messages) {
    entry.outcome = JournalOutcome::Refused;
    entry.messages = messageTexts(messages);
    // Nothing was sent, so the entry carries no bytes, and the status text gets zero commands and
    // zero bytes.
    entry.hex.reset();
    const std::string clock = statusClock(std::chrono::system_clock::now());
    journalAndShow(entry, controllerStatusText(clock, entry, 0, 0, ""));
}

void reportLaserFile(const std::string &path, JournalOutcome outcome, const std::string &why) {
    JournalEntry entry;
    entry.action = JournalAction::LaserFile;
    entry.file = path;
    entry.outcome = outcome;
    if (!why.empty())
        entry.messages = {why};
    const std::string clock = statusClock(std::chrono::system_clock::now());
    journalAndShow(entry, laserFileStatusText(clock, entry));
}
