// Where each device's properties come from. With a Tango database they are
// the database's (LaserFile, Laser, SlotFile); without one the command line
// gives them, and the server notes them here before Tango makes the devices.
// Also the laser record and the shared slot file a device's properties name.
#pragma once

#include "app/tables.h"
#include "tools/orvendel-tango/slot_store.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

struct DeviceSource {
    std::string laserFile;
    std::string laser; // an index 0 to 3 or a laser's exact name
    std::string slotFile;
};

// The sources of the devices served without a database, by device name.
void setServedDevices(std::map<std::string, DeviceSource> devices);
std::optional<DeviceSource> servedDevice(const std::string &device);

// The laser a source names, or why it cannot be used (one line).
struct ChosenLaser {
    std::optional<LaserProperty> record;
    int index = 0;
    std::string why;
};
ChosenLaser chooseSourceLaser(const DeviceSource &source);

// The one slot store of a path, loaded at its first use; devices naming the
// same file share it. Null, with why, when the file cannot be used.
std::shared_ptr<SlotStore> slotStoreFor(const std::string &path, std::string &why);
