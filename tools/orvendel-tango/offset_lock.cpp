/*
 * Serves one laser's controller as a Tango device. init_device finds the laser record and the slot
 * store, from the database or from the sources noted at start, and builds the core that does the
 * work. Attribute writes only change the core's setting; reads show that setting, the laser
 * record, the slots, the last action or the plan the core gives. Each action command passes its
 * report to finish, which sets State and Status, pushes events and then raises DevFailed if the
 * action was not done. Values read go into members first, because Tango is given pointers to them.
 */
#include "tools/orvendel-tango/offset_lock.h"

#include "app/core/cp1252.h"
#include "app/core/plan_json.h"
#include "tools/orvendel-tango/device_sources.h"
#include "tools/orvendel-tango/lock_errors.h"
#include "tools/orvendel-tango/tango_messages.h"

#include <iostream>

namespace {

// The attributes this device pushes: the first four from finish, the other five from writeAttr.
// Clients can subscribe to them without Tango polling, so an attribute pushed anew belongs in this
// list too.
constexpr const char *kEventAttributes[] = {"State",          "Status",        "LastAction",
                                            "LastActionJson", "LockFrequency", "EndFrequency",
                                            "ScanTime",       "Mode",          "Slot"};

// The enum's value is the index into the per-attribute arrays, which LockAttr::Count sizes.
std::size_t at(LockAttr which) {
    return static_cast<std::size_t>(which);
}

[[noreturn]] void refuseStart(const std::string &why) {
    Tango::Except::throw_exception("OffsetLock_BadProperty", why, "OffsetLock::init_device");
}

// The three properties are read back by position, so the order of the push_back calls and the
// indexes 0, 1 and 2 belong together. LaserFile and Laser must be there; a missing SlotFile leaves
// slotFile empty.
DeviceSource databaseSource(Tango::DbDevice &db, const std::string &device) {
    Tango::DbData data;
    data.push_back(Tango::DbDatum("LaserFile"));
    data.push_back(Tango::DbDatum("Laser"));
    data.push_back(Tango::DbDatum("SlotFile"));
    db.get_property(data);
    DeviceSource source;
    if (data[0].is_empty())
        refuseStart(msg::tango::missingProperty(device, "LaserFile"));
    if (data[1].is_empty())
        refuseStart(msg::tango::missingProperty(device, "Laser"));
    data[0] >> source.laserFile;
    data[1] >> source.laser;
    if (!data[2].is_empty())
        data[2] >> source.slotFile;
    return source;
}

// The client's address without the transport and port: "127.0.0.1".
std::string clientHost(const std::string &address) {
    std::string host = address;
    if (const std::size_t colon = host.rfind(':'); colon != std::string::npos)
        if (host.find(':') != colon || host.starts_with("giop"))
            host = host.substr(0, colon);
    for (const char *prefix : {"giop:tcp:", "ip:"})
        if (host.starts_with(prefix))
            host = host.substr(std::string(prefix).size());
    return host;
}

} // namespace

OffsetLock::OffsetLock(Tango::DeviceClass *cl, std::string &name) : TANGO_BASE_CLASS(cl, name) {
    init_device();
}

OffsetLock::~OffsetLock() {
    delete_device();
}

// Also run again by Tango's Init command, after delete_device, on the same object. Source, laser
// record and slot store must all be found before core_ is made; whichever is missing raises
// DevFailed and core_ is left as it was.
void OffsetLock::init_device() {
    const std::string name = get_name();
    DeviceSource source;
    if (Tango::Util::_UseDb) {
        source = databaseSource(*get_db_device(), name);
    } else if (const std::optional<DeviceSource> served = servedDevice(name)) {
        source = *served;
    } else {
        refuseStart(msg::tango::missingProperty(name, "LaserFile"));
    }
    ChosenLaser chosen = chooseSourceLaser(source);
    // A reason that starts with "--" speaks of a command line option, so it is reworded for the
    // device's property; other reasons go out as they are.
    if (!chosen.record)
        refuseStart(chosen.why.starts_with("--") ? msg::tango::badLaserProperty(name, chosen.why)
                                                 : chosen.why);
    std::string why;
    std::shared_ptr<SlotStore> slots = slotStoreFor(source.slotFile, why);
    if (!slots)
        refuseStart(why);
    core_ = std::make_unique<OffsetLockCore>(*chosen.record, chosen.index, name, slots);
    // Every change is pushed by the device itself, at once, unfiltered.
    for (const char *attribute : kEventAttributes)
        set_change_event(attribute, true, false);
    // Gives the first State and Status. It reads core_, so it can only come after the core is
    // made.
    showHeld();
}

void OffsetLock::delete_device() {
    // Reads, writes and commands use core_ without a check, so none may run until init_device has
    // made a new one. The slot store lives on in the registry for the other devices that share it.
    core_.reset();
}

JournalClient OffsetLock::client() {
    JournalClient who;
    // Null when Tango knows no client for the request; the journal's client then keeps its default
    // values.
    if (const Tango::client_addr *address = get_client_ident()) {
        who.host = clientHost(address->client_ip);
        who.process = static_cast<long>(address->client_pid);
    }
    return who;
}

// What the controller holds gives the state first, then a refused or failed last action overrides
// it: with RamLoaded held, a refusal shows ALARM instead of RUNNING. It reads the core's last
// outcome, so it has to run after the action, not before.
void OffsetLock::showHeld() {
    Tango::DevState state = Tango::STANDBY;
    std::string status = msg::tango::kStatusReady;
    switch (core_->held()) {
    case Held::Ready:
        break;
    case Held::RamLoaded:
        state = Tango::RUNNING;
        status = msg::tango::kStatusRamLoaded;
        break;
    case Held::FlashSaved:
        state = Tango::ON;
        status = msg::tango::kStatusFlashSaved;
        break;
    }
    if (core_->lastOutcome() == JournalOutcome::Refused) {
        state = Tango::ALARM;
        status = msg::tango::kStatusRefused;
    } else if (core_->lastOutcome() == JournalOutcome::Failed) {
        state = Tango::FAULT;
        status = msg::tango::kStatusFailed;
    }
    if (!core_->lastAction().empty())
        status += msg::tango::statusLastAction(core_->lastAction());
    set_state(state);
    set_status(status);
}

void OffsetLock::pushText(const char *attribute, const std::string &text) {
    // Tango wants a writable char pointer, hence the copy, which lives until the push has
    // returned.
    std::string copy = text;
    Tango::DevString value = copy.data();
    push_change_event(attribute, &value);
}

// showHeld comes first because the pushes of State and Status carry no value of their own and send
// what is set by then. throwIfNotDone comes last because it may leave by exception; any step after
// it would be lost for a refused or failed action.
void OffsetLock::finish(const ActionReport &report, const char *origin) {
    showHeld();
    push_change_event("State");
    push_change_event("Status");
    pushText("LastAction", core_->lastAction());
    pushText("LastActionJson", core_->lastActionJson());
    // Trouble with the journal is told on stderr only and does not make the action fail for the
    // client.
    if (report.journalWhy)
        std::cerr << msg::tango::programLine(*report.journalWhy) << std::flush;
    throwIfNotDone(report, origin);
}

void OffsetLock::ramLoad() {
    finish(core_->ramLoad(client()), "OffsetLock::RamLoad");
}

void OffsetLock::flashSave() {
    // Raised before the core is asked, so finish does not run: State, Status and the last action
    // stay as they were, and no event goes out.
    if (!core_->canFlashSave())
        Tango::Except::throw_exception(msg::tango::kFlashSaveNeedsLoad,
                                       msg::tango::kFlashSaveNeedsLoadText,
                                       "OffsetLock::FlashSave");
    finish(core_->flashSave(client()), "OffsetLock::FlashSave");
}

void OffsetLock::flashRun(Tango::DevLong slot) {
    finish(core_->flashRun(static_cast<int>(slot), client()), "OffsetLock::FlashRun");
}

void OffsetLock::ddsReset() {
    finish(core_->reset(client()), "OffsetLock::DDSReset");
}

std::string OffsetLock::planJsonText() {
    // Written on one line, with non-ASCII characters kept. Bytes that are not valid UTF-8 are
    // replaced; the default handler would throw on them.
    return planJson(core_->plan()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Tango takes a pointer to a char pointer, so the text and the pointer to it both need a place
// that outlasts this call. Each attribute has its own entry, so one request reading several texts
// does not overwrite one with the next.
void OffsetLock::setText(LockAttr which, Tango::Attribute &att, std::string text) {
    texts_[at(which)] = std::move(text);
    textPtrs_[at(which)] = texts_[at(which)].data();
    att.set_value(&textPtrs_[at(which)]);
}

void OffsetLock::setNumber(LockAttr which, Tango::Attribute &att, double value) {
    numbers_[at(which)] = value;
    att.set_value(&numbers_[at(which)]);
}

void OffsetLock::setInteger(LockAttr which, Tango::Attribute &att, long value) {
    // DevLong has 32 bits even where long has 64; the values passed here are slots, ports and
    // dividers.
    integers_[at(which)] = static_cast<Tango::DevLong>(value);
    att.set_value(&integers_[at(which)]);
}

// Answers from the setting, the record, the slots and the last action. The other attributes fall
// to readPlan, so the core is asked for a plan only when one of them is read.
void OffsetLock::readAttr(LockAttr which, Tango::Attribute &att) {
    const LockSetting &setting = core_->setting();
    const LaserProperty &record = core_->record();
    switch (which) {
    case LockAttr::LockFrequency:
        return setNumber(which, att, setting.freq);
    case LockAttr::EndFrequency:
        return setNumber(which, att, setting.endFreq);
    case LockAttr::ScanTime:
        return setNumber(which, att, setting.scanTime);
    case LockAttr::Mode:
        // An enum attribute travels as a DevShort, so it needs a member of that type and cannot
        // use integers_.
        mode_ = static_cast<Tango::DevShort>(setting.mode);
        return att.set_value(&mode_);
    case LockAttr::Slot:
        return setInteger(which, att, setting.slot);
    case LockAttr::LaserName:
        // The record's text is in Windows-1252, while clients get UTF-8.
        return setText(which, att, cp1252ToUtf8(laserText(record.name)));
    case LockAttr::Host:
        return setText(which, att, cp1252ToUtf8(laserText(record.host)));
    case LockAttr::Port:
        return setInteger(which, att, record.port);
    case LockAttr::DDSClock:
        return setNumber(which, att, record.ddsClock);
    case LockAttr::SlotTable:
        return readSlotTable(att);
    case LockAttr::LastAction:
        return setText(which, att, core_->lastAction());
    case LockAttr::LastActionJson:
        return setText(which, att, core_->lastActionJson());
    default:
        return readPlan(which, att);
    }
}

// Tango takes an image as one flat array, row after row. Slot 2's scan time, third in its row,
// lands at 2 * 4 + 2 = 10.
void OffsetLock::readSlotTable(Tango::Attribute &att) {
    const std::array<ScanSlot, SLOT_COUNT> slots = core_->slots();
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        slotImage_[slot * 4 + 0] = slots[slot].lockFreq;
        slotImage_[slot * 4 + 1] = slots[slot].endFreq;
        slotImage_[slot * 4 + 2] = slots[slot].scanTime;
        slotImage_[slot * 4 + 3] = slots[slot].mode;
    }
    att.set_value(slotImage_.data(), 4, SLOT_COUNT);
}

// A value the plan does not have (no divider in the DAC-scan mode, no real
// frequency for a refused word) is read as invalid rather than invented.
void OffsetLock::readPlan(LockAttr which, Tango::Attribute &att) {
    const SettingPlan plan = core_->plan();
    std::optional<double> number;
    switch (which) {
    case LockAttr::Divider:
        // Without a divider this breaks out with `number` still empty and ends at the invalid
        // quality below.
        if (plan.divider)
            return setInteger(which, att, *plan.divider);
        break;
    case LockAttr::ActualLockFrequency:
        number = plan.lock ? plan.lock->actualMHz : std::nullopt;
        break;
    case LockAttr::LockErrorHz:
        number = plan.lock ? plan.lock->errorHz : std::nullopt;
        break;
    case LockAttr::ActualSpan:
        // Both levels are tested because a plan can have a scan that has no words.
        if (plan.scan && plan.scan->words)
            number = plan.scan->words->actualSpanMHz;
        break;
    case LockAttr::ActualEndFrequency:
        number = plan.scan ? plan.scan->actualEndMHz : std::nullopt;
        break;
    case LockAttr::Warnings:
        // The strings are replaced first and the pointers rebuilt from them, since the old
        // pointers lead into strings that are gone.
        warnings_ = plan.warnings;
        warningPtrs_.clear();
        for (std::string &warning : warnings_)
            warningPtrs_.push_back(warning.data());
        return att.set_value(warningPtrs_.data(), static_cast<long>(warningPtrs_.size()));
    case LockAttr::PlanJson:
        return setText(
            which, att,
            planJson(plan).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    default:
        break;
    }
    if (number)
        return setNumber(which, att, *number);
    // Needed on this path: Tango raises an error for a read that sets neither a value nor this
    // quality.
    att.set_quality(Tango::ATTR_INVALID);
}

// Changes the core's setting in memory and nothing else; it takes effect with a later command.
// Each write pushes its value as a change event, so other clients see it without reading. Limits
// declared in the class are checked by Tango before this is called.
void OffsetLock::writeAttr(LockAttr which, Tango::WAttribute &att) {
    LockSetting &setting = core_->setting();
    const std::string name = att.get_name();
    switch (which) {
    case LockAttr::LockFrequency:
    case LockAttr::EndFrequency:
    case LockAttr::ScanTime: {
        Tango::DevDouble value = 0.0;
        // The nested conditional below yields the setting's field itself, so the assignment writes
        // into it. Its three branches must keep the same type for that.
        att.get_write_value(value);
        (which == LockAttr::LockFrequency  ? setting.freq
         : which == LockAttr::EndFrequency ? setting.endFreq
                                           : setting.scanTime) = value;
        return push_change_event(name, &value);
    }
    case LockAttr::Mode: {
        Tango::DevShort value = 0;
        att.get_write_value(value);
        setting.mode = value;
        return push_change_event(name, &value);
    }
    case LockAttr::Slot: {
        Tango::DevLong value = 0;
        att.get_write_value(value);
        setting.slot = static_cast<int>(value);
        return push_change_event(name, &value);
    }
    default:
        // The remaining attributes are declared read-only, so Tango lets no write of them come
        // this far.
        return;
    }
}
