// Talking to one laser's controller: the conversation every action uses, and
// the three one-command actions (DDS reset, flash save, flash run). No panel:
// the command-line tool and the panel share these.
#pragma once

#include "app/core/command_list.h"

// One conversation: connect to the controller of laser, write entries 1 to
// count - 1, close. Returns the sum of the write and close results: 0 when
// everything succeeded, negative otherwise (the link has printed why).
int deliverCommandList(int laser, const CommandList &list);

// A conversation carrying a single command, held at entry 1 of a
// ONE_COMMAND_LIST_ENTRIES list whatever its length. Returns the error sum.
int sendOneCommand(int laser, CmdBuffer buffer, int length);

// The one-command actions. Each sends its command and, when the error sum is
// not 0, prints its own line after the link's. Returns the error sum; the
// panel state is the callers' business.
int resetDDS(int laser);
int saveConfigToFlash(int laser, int slot);
int runFlashConfig(int laser, int slot);
