// One laser's controller as a device drives it, with no Tango in sight: the
// values a client has written, the RAM load and the one-command actions on
// the core the panel uses, what the controller now holds, and the status and
// journal lines of the last action.
#pragma once

#include "app/core/journal.h"
#include "app/core/plan.h"
#include "app/panel.h"
#include "tools/orvendel-tango/slot_store.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The values a RAM load and a flash save read.
struct LockSetting {
    int mode = MODE_CONST_FREQ;
    double freq = 0.0;     // MHz
    double endFreq = 0.0;  // MHz
    double scanTime = 0.0; // ms
    int slot = 0;
};

// What the controller holds, as the panel's lamps show it.
enum class Held { Ready, RamLoaded, FlashSaved };

struct ActionReport {
    JournalOutcome outcome = JournalOutcome::Sent;
    std::vector<std::string> messages; // refused: as recorded; failed: each failing step
    std::vector<PlanRefusal> fields;   // refused: the values concerned
    std::string shown;                 // refused: the messages as the panel shows them
    std::vector<std::string> printed;  // failed: every line the link and the action printed
    int bytes = 0;                     // written to the controller
    int commands = 0;                  // in the list written
    std::string hostPort;              // the controller's address, "host:port"
    std::string note;                  // what the close showed of the controller's ending
    std::string statusLine;
    std::string journalLine;
    std::optional<std::string> journalWhy;  // the journal could not be written (said once)
    std::optional<std::string> slotFileWhy; // a flash save's slot file was not written
};

class OffsetLockCore {
  public:
    OffsetLockCore(const LaserProperty &record, int index, std::string device,
                   std::shared_ptr<SlotStore> slots);

    const LaserProperty &record() const { return record_; }
    int index() const { return index_; }
    LockSetting &setting() { return setting_; }
    const LockSetting &setting() const { return setting_; }

    ActionReport ramLoad(const JournalClient &client);
    // Saves the setting of the last RAM load into flash slot setting().slot;
    // only while the controller holds that load (canFlashSave()).
    bool canFlashSave() const { return held_ == Held::RamLoaded; }
    ActionReport flashSave(const JournalClient &client);
    ActionReport flashRun(int slot, const JournalClient &client);
    ActionReport reset(const JournalClient &client);

    // The plan of the values now written.
    SettingPlan plan() const;

    Held held() const { return held_; }
    // The outcome of the last action; none before the first.
    std::optional<JournalOutcome> lastOutcome() const { return last_; }
    const std::string &lastAction() const { return lastAction_; }
    const std::string &lastActionJson() const { return lastActionJson_; }
    std::array<ScanSlot, SLOT_COUNT> slots() const { return slots_->row(index_); }

  private:
    JournalEntry entryFor(JournalAction action, const JournalClient &client) const;
    ActionReport oneCommand(JournalAction action, int slot, const JournalClient &client);
    void settle(JournalEntry &entry, ActionReport &report);

    LaserProperty record_;
    int index_;
    std::string device_;
    std::shared_ptr<SlotStore> slots_;
    Journal journal_;
    LockSetting setting_;
    std::optional<LockSetting> loaded_; // what the last successful RAM load sent
    Held held_ = Held::Ready;
    std::optional<JournalOutcome> last_;
    std::string lastAction_;
    std::string lastActionJson_;
};
