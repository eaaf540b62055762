// The Tango device of one laser's controller: class OffsetLock. Attribute
// reads and writes and the commands come here from OffsetLockClass; the work
// is OffsetLockCore's. Tango runs one request at a time per device, so the
// device's own state needs no lock of its own.
#pragma once

#include "tools/orvendel-tango/offset_lock_core.h"

#include <array>
#include <memory>
#include <string>
#include <tango.h>
#include <vector>

// The attributes, in the order the class declares them.
enum class LockAttr {
    LockFrequency,
    EndFrequency,
    ScanTime,
    Mode,
    Slot,
    LaserName,
    Host,
    Port,
    DDSClock,
    Divider,
    ActualLockFrequency,
    LockErrorHz,
    ActualSpan,
    ActualEndFrequency,
    Warnings,
    PlanJson,
    SlotTable,
    LastAction,
    LastActionJson,
    Count
};

class OffsetLock : public TANGO_BASE_CLASS {
  public:
    OffsetLock(Tango::DeviceClass *cl, std::string &name);
    ~OffsetLock() override;

    void init_device() override;
    void delete_device() override;

    void readAttr(LockAttr which, Tango::Attribute &att);
    void writeAttr(LockAttr which, Tango::WAttribute &att);

    void ramLoad();
    void flashSave();
    void flashRun(Tango::DevLong slot);
    void ddsReset();
    std::string planJsonText();

  private:
    void readPlan(LockAttr which, Tango::Attribute &att);
    void setText(LockAttr which, Tango::Attribute &att, std::string text);
    void setNumber(LockAttr which, Tango::Attribute &att, double value);
    void setInteger(LockAttr which, Tango::Attribute &att, long value);
    void readSlotTable(Tango::Attribute &att);
    void pushText(const char *attribute, const std::string &text);
    // State, Status and the last action's attributes after an action; a
    // refusal or failure then reaches the client as DevFailed.
    void finish(const ActionReport &report, const char *origin);
    void showHeld();
    JournalClient client();

    std::unique_ptr<OffsetLockCore> core_;
    // Values handed to Tango by pointer must live until it has sent them.
    static constexpr std::size_t kAttrs = static_cast<std::size_t>(LockAttr::Count);
    std::array<std::string, kAttrs> texts_;
    std::array<Tango::DevString, kAttrs> textPtrs_{};
    std::array<Tango::DevDouble, kAttrs> numbers_{};
    std::array<Tango::DevLong, kAttrs> integers_{};
    Tango::DevShort mode_ = 0;
    std::vector<std::string> warnings_;
    std::vector<Tango::DevString> warningPtrs_;
    std::array<Tango::DevDouble, SLOT_COUNT * 4> slotImage_{};
};
