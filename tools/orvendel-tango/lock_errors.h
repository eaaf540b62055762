// An action that was not done reaches the client as Tango::DevFailed: a
// refusal names each refused value with what would pass and carries the
// messages as the panel shows them; a failed conversation carries the
// controller's address, the cause and every line the link printed.
#pragma once

#include "tools/orvendel-tango/offset_lock_core.h"

// Returns when the action was done; raises DevFailed otherwise.
void throwIfNotDone(const ActionReport &report, const char *origin);
