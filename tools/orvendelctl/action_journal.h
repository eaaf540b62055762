// What orvendelctl's controller actions leave in the operator journal: one
// line a run, refused and failed runs included, never one for a dry run.
#pragma once

#include "app/core/journal.h"

#include <string>
#include <vector>

// While alive, the link's printed lines still go to standard error and are
// also kept, so that a failed action's journal line carries them.
class LinkLines {
  public:
    LinkLines();
    ~LinkLines();
    LinkLines(const LinkLines &) = delete;
    LinkLines &operator=(const LinkLines &) = delete;

    // Each printed line without its line break, in order.
    std::vector<std::string> lines() const;

  private:
    std::string text_;
};

// A message as a journal keeps it: its final line breaks dropped.
std::string journalMessage(std::string message);

// Appends the entry as orvendelctl's unless `enabled` is false. A journal
// that cannot be written is said on standard error; the action's exit status
// never depends on it.
void writeJournal(bool enabled, const JournalEntry &entry);
