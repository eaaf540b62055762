// The panel's entries in the operator journal, and what the panel tells the
// operator about each action that talked to a controller or loaded a laser
// file: the journal line and the status line.
#pragma once

#include "app/core/controller_actions.h"
#include "app/core/journal.h"

// Appends the entry as program "orvendel". A journal that cannot be written is
// said once in the Standard I/O window; the action goes on.
void journalPanelAction(const JournalEntry &entry);

// An entry for the laser of the table acted on.
JournalEntry panelEntry(JournalAction action, int laser);

// A RAM load's entry: the laser, the mode (when one of the three) and the
// panel's three values.
JournalEntry ramLoadEntry(int laser, int mode, double freq, double endFreq, double scanTime);

// A conversation that took place: outcome, messages and hex from `delivery`,
// then journal and status line.
void reportDelivery(JournalEntry entry, const DeliveryOutcome &delivery);

// An action refused before anything was sent: the messages say why.
void reportRefusal(JournalEntry entry, std::vector<std::string> messages);

// A laser-file load: `why` is empty when loaded.
void reportLaserFile(const std::string &path, JournalOutcome outcome, const std::string &why);
