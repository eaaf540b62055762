// The Tango class OffsetLock: its attributes with their unit, format,
// limits and description, its commands, and the making of its devices.
#pragma once

#include <string>
#include <tango.h>

class OffsetLockClass : public Tango::DeviceClass {
  public:
    // The one instance Tango asks for at start; Tango owns it from then on.
    static OffsetLockClass *init(const char *name);

    explicit OffsetLockClass(std::string &name);

  protected:
    void attribute_factory(std::vector<Tango::Attr *> &attributes) override;
    void command_factory() override;
    void device_factory(const Tango::DevVarStringArray *names) override;
};
