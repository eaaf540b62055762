/*
 * Turns the simulator's options into the list of listeners to open. The lasers of a laser file
 * come first, then the addresses asked for directly, and each listener's index is its place in
 * that list. A refused file or port sets the plan's error and ends the planning at once, while
 * lesser oddities only add notes.
 */
#include "tools/orvendel-sim/listener_plan.h"

#include "app/core/cp1252.h"
#include "app/core/laser_file_forms.h"
#include "app/core/records.h"
#include "tools/orvendel-sim/messages.h"
#include "tools/orvendel-sim/printable.h"

#include <cmath>
#include <sys/stat.h>

namespace sim {

namespace {

bool isLoopbackText(const std::string &host) {
    if (host.empty() || host == "localhost")
        return true;
    const QHostAddress address(QString::fromStdString(host));
    return !address.isNull() && address.isLoopback();
}

// Laser names and hosts are Windows-1252 texts; shown as UTF-8.
std::string fieldText(const char (&field)[LASER_TEXT_FIELD]) {
    return cp1252ToUtf8(laserText(field));
}

bool addLaser(int index, const LaserProperty &laser, ListenerPlan &plan) {
    const std::string name = fieldText(laser.name);
    const std::string shownName = printable(name);
    if (laser.port < 0 || laser.port > 65535) {
        plan.error = msg::sim::laserBadPort(index, shownName, laser.port);
        return false;
    }
    for (const ListenerConfig &other : plan.listeners) {
        // Port 0 may come more than once. Reading `*other.label.laser` relies on the plan holding
        // only laser listeners so far, so lasers must be added before the direct addresses.
        if (laser.port != 0 && other.port == laser.port) {
            plan.error = msg::sim::laserSamePort(*other.label.laser, index, laser.port);
            return false;
        }
    }
    const std::string host = fieldText(laser.host);
    // Another host is only noted; the listener still gets the local address below.
    if (!isLoopbackText(host))
        plan.notes.push_back(msg::sim::laserOtherHost(index, shownName, printable(host)));
    ListenerConfig config;
    config.address = QHostAddress(QHostAddress::LocalHost);
    // The range check above keeps this cast from losing anything.
    config.port = static_cast<std::uint16_t>(laser.port);
    // Zero, negative, infinite and NaN clocks are not taken over; the listener is still added.
    if (std::isfinite(laser.ddsClock) && laser.ddsClock > 0)
        config.clockMHz = laser.ddsClock;
    else
        plan.notes.push_back(msg::sim::laserNoClock(index, shownName, laser.ddsClock));
    config.label = ListenerLabel{static_cast<int>(plan.listeners.size()), index, name};
    plan.listeners.push_back(config);
    return true;
}

// Why the laser file cannot be used. A file of the wrong size is told by its
// size, as the simulator has always told it; anything else by the reader.
std::string laserFileRefusal(const std::string &path, LaserLoad result, const std::string &why) {
    struct stat st {};
    // The size is looked at only for a refused regular file not in the JSON form; a failed stat
    // falls back to the reader's reason.
    const bool wrongSize = result == LaserLoad::Refused && !isJsonLaserPath(path) &&
                           ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                           st.st_size != static_cast<off_t>(LASER_FILE_SIZE);
    if (!wrongSize)
        return msg::sim::laserFileUnreadable(path, why);
    const bool longer = st.st_size > static_cast<off_t>(LASER_FILE_SIZE);
    // A file of 300 bytes is told as "300", a longer one only by the fixed text.
    return msg::sim::laserFileSize(path, longer ? "more than 352" : std::to_string(st.st_size));
}

} // namespace

ListenerPlan planListeners(const SimOptions &options) {
    ListenerPlan plan;
    if (!options.laserFile.empty()) {
        LaserProperty lasers[LASER_COUNT] = {};
        std::string why;
        // Either form: the JSON one goes through the same reader and checks as everywhere.
        const LaserLoad result = loadLaserFileAnyForm(options.laserFile, lasers, why);
        if (result != LaserLoad::Loaded) {
            plan.error = laserFileRefusal(options.laserFile, result, why);
            return plan;
        }
        // The first bad laser ends the loop, and the listeners added before it stay in the plan
        // beside the error.
        for (int i = 0; i < LASER_COUNT; ++i)
            if (!addLaser(i, lasers[i], plan))
                return plan;
    }
    for (const ListenAddress &listen : options.listens) {
        ListenerConfig config;
        config.address = listen.address;
        config.port = listen.port;
        config.clockMHz = options.ddsClockMHz;
        // Counting goes on after the lasers; label.laser stays unset here.
        config.label.index = static_cast<int>(plan.listeners.size());
        plan.listeners.push_back(config);
    }
    return plan;
}

} // namespace sim
