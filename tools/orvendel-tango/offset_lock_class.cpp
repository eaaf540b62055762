/*
 * Describes the OffsetLock class to Tango: its attributes, its commands and its devices. Tango
 * calls the three factories while the server starts, and each puts new objects on lists that Tango
 * owns. An attribute object carries a LockAttr and passes reads and writes with it to the device's
 * readAttr and writeAttr. A command object carries a function that runs one method of the device
 * and wraps the answer in a CORBA::Any. A new attribute therefore needs its LockAttr, its entry
 * here and its case in OffsetLock.
 */
#include "tools/orvendel-tango/offset_lock_class.h"

#include "app/core/plan_ranges.h"
#include "tools/orvendel-tango/offset_lock.h"

#include <functional>
#include <memory>
#include <utility>

namespace {

// Hands an object to Tango, which deletes it with the server.
template <typename T, typename... Args> T *madeForTango(Args &&...args) {
    // The released pointer has no owner until it is on one of Tango's lists.
    return std::make_unique<T>(std::forward<Args>(args)...).release();
}

// An attribute of the class whose reads and writes go to the device.
template <typename Base> class LockAttribute : public Base {
  public:
    // Only `which` is kept here; the other arguments go on to Base unchanged. One template thus
    // serves Attr, SpectrumAttr and ImageAttr, whose constructors take different sizes.
    template <typename... Args>
    explicit LockAttribute(LockAttr which, Args &&...args)
        : Base(std::forward<Args>(args)...), which_(which) {}

    void read(Tango::DeviceImpl *device, Tango::Attribute &att) override {
        // The cast is unchecked and holds because device_factory makes no other type of device for
        // this class.
        static_cast<OffsetLock *>(device)->readAttr(which_, att);
    }
    void write(Tango::DeviceImpl *device, Tango::WAttribute &att) override {
        static_cast<OffsetLock *>(device)->writeAttr(which_, att);
    }

  private:
    LockAttr which_;
};

// What a generic client shows and checks of an attribute.
struct Shown {
    // Limits are text because Tango's properties are text, and an empty one means no limit. The
    // defaults let a braced list stop after the description.
    Shown(const char *unit_, const char *format_, const char *description_, std::string min_ = {},
          std::string max_ = {})
        : unit(unit_), format(format_), description(description_), min(std::move(min_)),
          max(std::move(max_)) {}
    const char *unit;
    const char *format;
    const char *description;
    std::string min;
    std::string max;
};

// Empty fields are left out, so Tango's own defaults stay in force for them. The attribute comes
// back in its own type, ready to be put on the list in the same expression.
template <typename Attribute> Attribute *described(Attribute *attribute, const Shown &shown) {
    Tango::UserDefaultAttrProp props;
    if (*shown.unit)
        props.set_unit(shown.unit);
    if (*shown.format)
        props.set_format(shown.format);
    props.set_description(shown.description);
    if (!shown.min.empty())
        props.set_min_value(shown.min.c_str());
    if (!shown.max.empty())
        props.set_max_value(shown.max.c_str());
    attribute->set_default_properties(props);
    return attribute;
}

// For attributes with a single value; a spectrum or an image needs its sizes and is made directly
// with madeForTango.
Tango::Attr *scalar(LockAttr which, const char *name, long type, Tango::AttrWriteType write,
                    const Shown &shown) {
    return described(madeForTango<LockAttribute<Tango::Attr>>(which, name, type, write), shown);
}

// A command of the class that runs a device's action.
class LockCommand : public Tango::Command {
  public:
    using Run = std::function<CORBA::Any *(OffsetLock &, const CORBA::Any &, LockCommand &)>;
    // OPERATOR is the display level at which generic clients show a command to everyone, not just
    // to experts.
    LockCommand(const char *name, Tango::CmdArgType in, Tango::CmdArgType out, const char *inDesc,
                const char *outDesc, Run run)
        : Command(name, in, out, inDesc, outDesc, Tango::OPERATOR), run_(std::move(run)) {}

    CORBA::Any *execute(Tango::DeviceImpl *device, const CORBA::Any &in) override {
        // What the device raises is not caught here, so it reaches the client as the command's
        // error.
        return run_(*static_cast<OffsetLock *>(device), in, *this);
    }

    // Tango expects an Any even from a command without a result, so this makes an empty one.
    CORBA::Any *nothing() { return insert(); }
    // The Any takes its own copy of the characters, so the text may be a temporary, as it is in
    // Plan.
    CORBA::Any *text(const std::string &value) { return insert(value.c_str()); }
    Tango::DevLong number(const CORBA::Any &in) {
        Tango::DevLong value = 0;
        // Raises DevFailed when the client sent another type, so the 0 above is not returned in
        // its place.
        extract(in, value);
        return value;
    }

  private:
    Run run_;
};

} // namespace

OffsetLockClass *OffsetLockClass::init(const char *name) {
    // The constructor takes a std::string by non-const reference, so the name needs a variable of
    // its own.
    std::string className = name;
    return madeForTango<OffsetLockClass>(className);
}

OffsetLockClass::OffsetLockClass(std::string &name) : Tango::DeviceClass(name) {}

// The limits given here are checked by Tango on a write, before the device sees the value. The
// name strings are what clients use, and five of them are repeated in kEventAttributes in
// offset_lock.cpp.
void OffsetLockClass::attribute_factory(std::vector<Tango::Attr *> &attributes) {
    using Tango::READ;
    using Tango::READ_WRITE;
    // The widest lock frequency any divider band holds, either sign; the
    // RAM load refuses what this laser cannot reach inside it.
    const std::string lockMax = std::to_string(lockHighMHz());
    // Puts a sign before the text instead of converting a second number, which needs lockHighMHz()
    // to be positive.
    const std::string lockMin = "-" + lockMax;
    attributes.push_back(
        scalar(LockAttr::LockFrequency, "LockFrequency", Tango::DEV_DOUBLE, READ_WRITE,
               {"MHz", "%.6f", "Lock frequency the next RAM load sends (negative: below the laser)",
                lockMin, lockMax}));
    attributes.push_back(scalar(LockAttr::EndFrequency, "EndFrequency", Tango::DEV_DOUBLE,
                                READ_WRITE,
                                {"MHz", "%.6f", "End frequency of a DDS scan", lockMin, lockMax}));
    // A negative time is refused by Tango; the empty maximum sets no upper limit.
    attributes.push_back(scalar(LockAttr::ScanTime, "ScanTime", Tango::DEV_DOUBLE, READ_WRITE,
                                {"ms", "%.3f", "Duration of a DDS scan", "0", ""}));
    {
        // Made without scalar() because Shown has no place for labels, which an enum attribute
        // must have.
        Tango::Attr *mode = madeForTango<LockAttribute<Tango::Attr>>(LockAttr::Mode, "Mode",
                                                                     Tango::DEV_ENUM, READ_WRITE);
        Tango::UserDefaultAttrProp props;
        props.set_description("What the next RAM load builds");
        // The order gives the numbers: ConstantFrequency is 0, DDSScan 1, DACScan 2. writeAttr
        // stores that number as the setting's mode, so labels must not be reordered by themselves.
        std::vector<std::string> labels = {"ConstantFrequency", "DDSScan", "DACScan"};
        props.set_enum_labels(labels);
        mode->set_default_properties(props);
        attributes.push_back(mode);
    }
    // The limits 0 and 4 stand for five slots. They go together with the 5L rows of SlotTable and
    // the range in FlashRun's description.
    attributes.push_back(scalar(LockAttr::Slot, "Slot", Tango::DEV_LONG, READ_WRITE,
                                {"", "%d", "Flash slot FlashSave saves into", "0", "4"}));
    attributes.push_back(scalar(LockAttr::LaserName, "LaserName", Tango::DEV_STRING, READ,
                                {"", "", "The laser's name in the laser file"}));
    attributes.push_back(
        scalar(LockAttr::Host, "Host", Tango::DEV_STRING, READ, {"", "", "The controller's host"}));
    attributes.push_back(scalar(LockAttr::Port, "Port", Tango::DEV_LONG, READ,
                                {"", "%d", "The controller's TCP port"}));
    attributes.push_back(scalar(LockAttr::DDSClock, "DDSClock", Tango::DEV_DOUBLE, READ,
                                {"MHz", "%.6f", "The controller's DDS clock"}));
    // From here to ActualEndFrequency the values come from the plan, and reads are marked invalid
    // when the plan has none.
    attributes.push_back(scalar(LockAttr::Divider, "Divider", Tango::DEV_LONG, READ,
                                {"", "%d", "Divider the values now written select"}));
    attributes.push_back(scalar(LockAttr::ActualLockFrequency, "ActualLockFrequency",
                                Tango::DEV_DOUBLE, READ,
                                {"MHz", "%.9f", "Lock frequency the controller will really hold"}));
    attributes.push_back(scalar(LockAttr::LockErrorHz, "LockErrorHz", Tango::DEV_DOUBLE, READ,
                                {"Hz", "%.3f", "Actual minus requested lock frequency"}));
    attributes.push_back(scalar(LockAttr::ActualSpan, "ActualSpan", Tango::DEV_DOUBLE, READ,
                                {"MHz", "%.9f", "Signed span the DDS scan really sweeps"}));
    attributes.push_back(scalar(LockAttr::ActualEndFrequency, "ActualEndFrequency",
                                Tango::DEV_DOUBLE, READ,
                                {"MHz", "%.9f", "End frequency the DDS scan really reaches"}));
    // 64 is the longest list Tango accepts for this attribute, not a fixed length; a read sends as
    // many warnings as the plan has.
    attributes.push_back(
        described(madeForTango<LockAttribute<Tango::SpectrumAttr>>(LockAttr::Warnings, "Warnings",
                                                                   Tango::DEV_STRING, READ, 64L),
                  {"", "", "Warnings of the plan of the values now written"}));
    attributes.push_back(
        scalar(LockAttr::PlanJson, "PlanJson", Tango::DEV_STRING, READ,
               {"", "", "The plan of the values now written, as orvendelctl plan --json"}));
    // Four columns by five rows, the width first, as in the set_value call of readSlotTable. Tango
    // refuses an image larger than declared here.
    attributes.push_back(described(
        madeForTango<LockAttribute<Tango::ImageAttr>>(LockAttr::SlotTable, "SlotTable",
                                                      Tango::DEV_DOUBLE, READ, 4L, 5L),
        {"", "%.6f",
         "The five flash slots of this laser, one row each: lock MHz, end MHz, scan ms, mode"}));
    attributes.push_back(
        scalar(LockAttr::LastAction, "LastAction", Tango::DEV_STRING, READ,
               {"", "", "What the last action came to, as the panel's status line"}));
    attributes.push_back(scalar(LockAttr::LastActionJson, "LastActionJson", Tango::DEV_STRING, READ,
                                {"", "", "The last action's journal line"}));
}

void OffsetLockClass::command_factory() {
    using Tango::DEV_VOID;
    // In this and the next three commands the device's method raises DevFailed if the action was
    // not done, so the empty answer is reached only after success.
    command_list.push_back(
        madeForTango<LockCommand>("RamLoad", DEV_VOID, DEV_VOID, "", "",
                                  [](OffsetLock &device, const CORBA::Any &, LockCommand &command) {
                                      device.ramLoad();
                                      return command.nothing();
                                  }));
    command_list.push_back(
        madeForTango<LockCommand>("FlashSave", DEV_VOID, DEV_VOID, "", "",
                                  [](OffsetLock &device, const CORBA::Any &, LockCommand &command) {
                                      device.flashSave();
                                      return command.nothing();
                                  }));
    command_list.push_back(madeForTango<LockCommand>(
        "FlashRun", Tango::DEV_LONG, DEV_VOID, "Flash slot to run, 0 to 4", "",
        [](OffsetLock &device, const CORBA::Any &in, LockCommand &command) {
            // The range in the description is only shown to clients, so the slot goes to flashRun
            // as it was sent.
            device.flashRun(command.number(in));
            return command.nothing();
        }));
    command_list.push_back(
        madeForTango<LockCommand>("DDSReset", DEV_VOID, DEV_VOID, "", "",
                                  [](OffsetLock &device, const CORBA::Any &, LockCommand &command) {
                                      device.ddsReset();
                                      return command.nothing();
                                  }));
    // Does not pass through finish, so asking for the plan leaves State, Status and the last
    // action alone and pushes no event.
    command_list.push_back(madeForTango<LockCommand>(
        "Plan", DEV_VOID, Tango::DEV_STRING, "", "The plan of the values now written, as JSON",
        [](OffsetLock &device, const CORBA::Any &, LockCommand &command) {
            return command.text(device.planJsonText());
        }));
}

// Makes one device for each name Tango passes. A device that cannot start raises from its
// constructor, which ends the loop, so the names after it get no device.
void OffsetLockClass::device_factory(const Tango::DevVarStringArray *names) {
    for (CORBA::ULong i = 0; i < names->length(); ++i) {
        std::string name = (*names)[i].in();
        // The constructor already runs init_device, so the device has its core before it is listed
        // and exported.
        OffsetLock *device = madeForTango<OffsetLock>(this, name);
        device_list.push_back(device);
        // With a real database the device is exported through it. Without one, or with a property
        // file in its place, the name is given as the CORBA object's key, so that clients can
        // reach the device by host, port and name.
        if (Tango::Util::_UseDb && !Tango::Util::_FileDb)
            export_device(device);
        else
            export_device(device, name.c_str());
    }
}
