// Which listeners to open: those of a laser file (one per laser, on
// 127.0.0.1) and those given with --listen.
#pragma once

#include "app/tables.h"
#include "tools/orvendel-sim/sim_options.h"
#include "tools/orvendel-sim/sim_output.h"

#include <QHostAddress>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct ListenerConfig {
    QHostAddress address;
    std::uint16_t port = 0;
    std::optional<double> clockMHz;
    ListenerLabel label;
};

struct ListenerPlan {
    std::vector<ListenerConfig> listeners;
    std::vector<std::string> notes; // told before listening
    std::string error;              // set: the simulator cannot start
};

// Laser-file listeners first (lasers 0 to 3), then the --listen ones in
// order. The laser file is read by the same reader as the panel's. Laser names
// and hosts in the notes and the error are made printable.
ListenerPlan planListeners(const SimOptions &options);

} // namespace sim
