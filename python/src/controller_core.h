// One laser's controller as the module drives it: the RAM load and the three
// one-command actions, each over one conversation of the core's link, each
// journalled as the program "python". Plain C++; the bindings call it with
// the interpreter lock released, from any thread.
#pragma once

#include "app/core/controller_actions.h"
#include "app/core/journal.h"
#include "python/src/core_calls.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

enum class OneCommand { Reset, FlashSave, FlashRun };

struct ActionOutcome {
    enum class Kind { Sent, Refused, Failed };
    Kind kind = Kind::Sent;
    CommandBytes written;                  // the list as built (sent or failed)
    std::string hex;                       // the same as the journal writes it
    Refusal refusal;                       // Refused
    int errorSum = 0;                      // Failed: the write's and close's results added
    std::vector<std::string> lines;        // Failed: what the link and the action printed
    DeliveryOutcome delivery;              // Failed: its cause, target and printed lines
    std::optional<std::string> journalWhy; // the journal could not be written (said once)
    // Sent: what the core printed all the same (a fault of the controller
    // settings), and the delivery's note; each said as a warning.
    std::vector<std::string> notes;
};

class ControllerCore {
  public:
    ControllerCore(const LaserProperty &record, int index, bool journalOn);

    const LaserProperty &record() const { return record_; }
    int index() const { return index_; }
    bool journalOn() const { return journal_.enabled(); }
    const std::string &journalPath() const { return journal_.path(); }

    ActionOutcome ramLoad(const PlanSetting &setting);
    ActionOutcome oneCommand(OneCommand which, int slot);

  private:
    std::optional<std::string> journalAppend(const JournalEntry &entry);
    JournalEntry entryFor(JournalAction action) const;

    LaserProperty record_;
    int index_;
    // One action at a time on one controller: a Controller shared by threads
    // makes a second caller wait, so their bytes never meet on the wire.
    // Controllers of different lasers act at once.
    std::mutex actionMutex_;
    Journal journal_;
};
