// The decoded fields of a command and their physical meaning, as named
// values for output.
#pragma once

#include "app/core/decode/decoded_command.h"
#include "app/core/decode/fields.h"

namespace sim {

// Fields of the command's data only (not offset, name or bytes). Physical
// values that need the DDS clock are left out when it is unknown.
Fields describeCommand(const DecodedCommand &cmd);

} // namespace sim
