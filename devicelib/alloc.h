// Allocation and the common shapes of command buffers, private to the library.
#pragma once

#include "devicelib/commands.h"

// A zero-filled buffer of size bytes. Never returns on exhausted memory: the
// out-of-memory hook is told and the process ends with status 1.
CmdBuffer allocCommandBuffer(int size);

// Opcode plus one data byte, for the two-byte commands. On rejection the
// message is recorded, nothing is written and the length is 0.
CmdBuffer opcodeAndByte(unsigned char opcode, int value, bool accepted, const char *message,
                        int *length);
