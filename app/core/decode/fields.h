// Named values of one output line, in the order they are shown. Rendered as
// key=value text or as members of a JSON object.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace sim {

using FieldValue = std::variant<bool, std::int64_t, double, std::string>;

struct Field {
    std::string key;
    FieldValue value;
};

using Fields = std::vector<Field>;

} // namespace sim
