#include "tools/orvendel-sim/listener_plan.h"

#include "app/core/records.h"
#include "app/core/stored_file.h"
#include "tools/orvendel-sim/messages.h"

#include <cmath>

namespace sim {

namespace {

bool isLoopbackText(const std::string &host) {
    if (host.empty() || host == "localhost")
        return true;
    const QHostAddress address(QString::fromStdString(host));
    return !address.isNull() && address.isLoopback();
}

// Laser names and hosts are 8-bit texts; shown as UTF-8.
std::string fieldText(const char (&field)[LASER_TEXT_FIELD]) {
    return QString::fromLatin1(laserText(field)).toStdString();
}

bool addLaser(int index, const LaserProperty &laser, ListenerPlan &plan) {
    const std::string name = fieldText(laser.name);
    if (laser.port < 0 || laser.port > 65535) {
        plan.error = msg::laserBadPort(index, name, laser.port);
        return false;
    }
    for (const ListenerConfig &other : plan.listeners) {
        if (laser.port != 0 && other.port == laser.port) {
            plan.error = msg::laserSamePort(*other.label.laser, index, laser.port);
            return false;
        }
    }
    const std::string host = fieldText(laser.host);
    if (!isLoopbackText(host))
        plan.notes.push_back(msg::laserOtherHost(index, name, host));
    ListenerConfig config;
    config.address = QHostAddress(QHostAddress::LocalHost);
    config.port = static_cast<std::uint16_t>(laser.port);
    if (std::isfinite(laser.ddsClock) && laser.ddsClock > 0)
        config.clockMHz = laser.ddsClock;
    else
        plan.notes.push_back(msg::laserNoClock(index, name, laser.ddsClock));
    config.label = ListenerLabel{static_cast<int>(plan.listeners.size()), index, name};
    plan.listeners.push_back(config);
    return true;
}

} // namespace

LaserFileContents readLaserFile(const std::string &path) {
    LaserFileContents contents;
    // The shared bounded reader never opens a pipe or a device, so a FIFO
    // given as a laser file cannot hang the simulator.
    const StoredFileRead file = readStoredFile(path, LASER_FILE_SIZE + 1);
    if (file.status != StoredFileStatus::Read) {
        contents.error = msg::laserFileUnreadable(path, file.why);
        return contents;
    }
    const std::string &bytes = file.bytes;
    if (bytes.size() != LASER_FILE_SIZE) {
        const bool longer = bytes.size() > LASER_FILE_SIZE;
        contents.error =
            msg::laserFileSize(path, longer ? "more than 352" : std::to_string(bytes.size()));
        return contents;
    }
    decodeLaserFile(reinterpret_cast<const unsigned char *>(bytes.data()),
                    contents.lasers.data());
    return contents;
}

ListenerPlan planListeners(const SimOptions &options) {
    ListenerPlan plan;
    if (!options.laserFile.empty()) {
        const LaserFileContents file = readLaserFile(options.laserFile);
        if (!file.error.empty()) {
            plan.error = file.error;
            return plan;
        }
        for (int i = 0; i < LASER_COUNT; ++i)
            if (!addLaser(i, file.lasers[static_cast<std::size_t>(i)], plan))
                return plan;
    }
    for (const ListenAddress &listen : options.listens) {
        ListenerConfig config;
        config.address = listen.address;
        config.port = listen.port;
        config.clockMHz = options.ddsClockMHz;
        config.label.index = static_cast<int>(plan.listeners.size());
        plan.listeners.push_back(config);
    }
    return plan;
}

} // namespace sim
