// Allocation of command buffers, private to the library.
#pragma once

#include "devicelib/commands.h"

// A zero-filled buffer of size bytes. Never returns on exhausted memory: the
// out-of-memory hook is told and the process ends with status 1.
CmdBuffer allocCommandBuffer(int size);
