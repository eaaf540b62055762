/*
 * Gathers a command's fields into a list, in visiting order, copying each key.
 */
#include "app/core/decode/command_fields.h"

namespace sim {

Fields describeCommand(const DecodedCommand &cmd) {
    Fields fields;
    forEachCommandField(cmd, [&fields](std::string_view key, auto value) {
        fields.push_back({std::string(key), value});
    });
    return fields;
}

} // namespace sim
