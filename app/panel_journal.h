// The panel's entries in the operator journal, and what the panel tells the
// operator about each action that talked to a controller or loaded a laser
// file: the journal line and the status line.
#pragma once

#include "app/core/controller_actions.h"
#include "app/core/journal.h"

#include <string>

// Appends the entry as program "orvendel". A journal that cannot be written is
// said once in the Standard I/O window; the action goes on.
void journalPanelAction(const JournalEntry &entry);

// While it lives, the first line the link prints in the Standard I/O window
// is led by the action's line: "14:02:07  RAM load  Cooler 780  127.0.0.1:50101".
class StdioGroupLead {
  public:
    explicit StdioGroupLead(const JournalEntry &entry);
    ~StdioGroupLead();
    StdioGroupLead(const StdioGroupLead &) = delete;
    StdioGroupLead &operator=(const StdioGroupLead &) = delete;
};

// An entry for the laser of the table acted on.
JournalEntry panelEntry(JournalAction action, int laser);

// A RAM load's entry: the laser, the mode (when one of the three) and the
// panel's three values.
JournalEntry ramLoadEntry(int laser, int mode, double freq, double endFreq, double scanTime);

// A conversation that took place: outcome, messages and hex from `delivery`,
// then journal and status line; `commands` is the number the list carried,
// `remark` follows the status line of a sent list. Returns the status line's
// clock, "HH:MM:SS".
std::string reportDelivery(JournalEntry entry, const DeliveryOutcome &delivery, int commands = 1,
                           const std::string &remark = {});

// An action refused before anything was sent: the messages say why.
void reportRefusal(JournalEntry entry, std::vector<std::string> messages);

// A laser-file load: `why` is empty when loaded.
void reportLaserFile(const std::string &path, JournalOutcome outcome, const std::string &why);
