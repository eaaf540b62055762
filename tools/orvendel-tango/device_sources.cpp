/*
 * Keeps two process-wide maps behind one mutex, the sources given for named devices and the slot
 * stores already loaded, and picks a laser record out of a source's laser file. A name is found by
 * servedDevice only after setServedDevices has stored it; each such call replaces the whole map.
 * chooseSourceLaser touches neither map and takes no lock.
 */
#include "tools/orvendel-tango/device_sources.h"

#include "app/core/laser_file_forms.h"
#include "tools/orvendel-tango/tango_messages.h"
#include "tools/orvendelctl/laser_choice.h"

#include <mutex>
#include <vector>

namespace {

struct Registry {
    std::mutex mutex; // devices are made and remade from Tango's threads
    std::map<std::string, DeviceSource> devices;
    std::map<std::string, std::shared_ptr<SlotStore>> slotStores;
};

Registry &registry() {
    static Registry r;
    return r;
}

} // namespace

void setServedDevices(std::map<std::string, DeviceSource> devices) {
    const std::lock_guard<std::mutex> lock(registry().mutex);
    registry().devices = std::move(devices);
}

std::optional<DeviceSource> servedDevice(const std::string &device) {
    const std::lock_guard<std::mutex> lock(registry().mutex);
    const auto found = registry().devices.find(device);
    if (found == registry().devices.end())
        return std::nullopt;
    // A copy goes out, so the caller holds nothing of the map once the lock is released.
    return found->second;
}

ChosenLaser chooseSourceLaser(const DeviceSource &source) {
    ChosenLaser out;
    LaserProperty table[LASER_COUNT] = {};
    std::string why;
    if (loadLaserFileAnyForm(source.laserFile, table, why) != LaserLoad::Loaded) {
        // The reason is set into a message of one line, so its trailing line breaks go first.
        while (why.ends_with('\n'))
            why.pop_back();
        out.why = msg::tango::unusableLaserFile(source.laserFile, why);
        return out;
    }
    // out.why is passed along to take the reason; without an index the record stays empty, which
    // is how callers see the failure.
    const std::optional<int> index = chooseLaser(source.laser, table, source.laserFile, out.why);
    if (!index)
        return out;
    out.index = *index;
    out.record = table[*index];
    return out;
}

std::shared_ptr<SlotStore> slotStoreFor(const std::string &path, std::string &why) {
    // Held through the load as well, so two devices naming one new path at the same time cannot
    // end up with two stores.
    const std::lock_guard<std::mutex> lock(registry().mutex);
    // A new path gets an empty pointer here, filled in below once the load succeeds.
    std::shared_ptr<SlotStore> &store = registry().slotStores[path];
    if (store)
        return store;
    auto made = std::make_shared<SlotStore>(path);
    if (const std::optional<std::string> bad = made->load()) {
        why = msg::tango::unusableSlotFile(path, *bad);
        // Takes the empty entry out again, so a later call tries the file afresh. The reference
        // `store` must not be used after this.
        registry().slotStores.erase(path);
        return nullptr;
    }
    store = made;
    return store;
}
