// Which listener an output line is about.
#pragma once

#include <optional>
#include <string>

namespace sim {

struct ListenerLabel {
    int index = 0;
    std::optional<int> laser; // set for the listeners of a laser file
    std::string laserName;    // UTF-8; control characters kept, made printable when shown

    bool operator==(const ListenerLabel &) const = default;
};

} // namespace sim
