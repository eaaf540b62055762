// What orvendelctl's controller actions leave behind: the operator journal's
// line (one a run, refused and failed runs included, never one for a dry
// run), the --json object, and a failure's report on standard error.
#pragma once

#include "app/core/controller_actions.h"
#include "app/core/journal.h"

#include <string>

// While alive, the link's printed lines are held back rather than printed:
// a failure's report leads with the line naming its target and cause.
class HeldLinkLines {
  public:
    HeldLinkLines();
    ~HeldLinkLines();
    HeldLinkLines(const HeldLinkLines &) = delete;
    HeldLinkLines &operator=(const HeldLinkLines &) = delete;

    // What was printed, exactly.
    const std::string &text() const { return text_; }

  private:
    std::string text_;
};

// Puts what a conversation came to into the entry: outcome, hex, and for a
// failure every printed line and the cause.
void settleDelivery(JournalEntry &entry, const DeliveryOutcome &delivery);

// On standard error, for a failure: the leading line, then the link's lines
// as printed.
void reportFailure(const DeliveryOutcome &delivery, const std::string &printed);

// Appends the entry as orvendelctl's unless `journal` is false, and prints
// it as one JSON object on standard output when `json` is true. A journal
// that cannot be written is said on standard error; the action's exit status
// never depends on it.
void recordAction(const JournalEntry &entry, bool journal, bool json);
