// Talking to one laser's controller: the conversation every action uses, and
// the three one-command actions (DDS reset, flash save, flash run). No panel:
// the command-line tool and the panel share these.
#pragma once

#include "app/core/command_list.h"
#include "app/tables.h"

#include <string>
#include <vector>

// What a conversation came to, for the callers that report it beyond the
// link's printed lines: the bytes of a fully written list, or the link's text
// of each failing step (connect, write, close), line breaks dropped; and the
// list as built for the attempt ("C0 C1 A1 ...").
//
// A failure also carries every line printed for it (the link's, then the
// action's own), which every program journals alike, and its cause as the
// operating system told it, which leads the report:
//   leadLine(): "Cooler 780 127.0.0.1:50101: connection refused"
struct DeliveryOutcome {
    int bytes = 0;
    std::string hex;
    std::vector<std::string> failures;

    std::string name; // the laser's name, UTF-8
    std::string host; // UTF-8
    int port = 0;
    std::vector<std::string> lines; // printed lines, line breaks dropped
    std::string cause;              // empty on success
    // Said once per controller in a process: the default ending judged this
    // close by what the controller's TCP stack showed alone (a reset after
    // every byte was acknowledged, or no close at all), and the setting that
    // would judge it otherwise. Empty otherwise.
    std::string note;

    bool failed() const { return !failures.empty(); }
    // "NAME HOST:PORT: CAUSE" (the name left out when empty).
    std::string leadLine() const;
};

// Every call below comes in two forms: `int laser` names a record of the
// panel's LaserProperties table; `const LaserProperty &laser` is a record the
// caller holds, for programs that act on several lasers from several threads
// at once. Both behave alike, byte for byte and text for text.

// One conversation: connect to the controller of laser, write entries 1 to
// count - 1, close. Returns the sum of the write and close results: 0 when
// everything succeeded, negative otherwise (the link has printed why).
// `outcome`, when given, is filled as well.
int deliverCommandList(int laser, const CommandList &list, DeliveryOutcome *outcome = nullptr);
int deliverCommandList(const LaserProperty &laser, const CommandList &list,
                       DeliveryOutcome *outcome = nullptr);

// A conversation carrying a single command, held at entry 1 of a
// ONE_COMMAND_LIST_ENTRIES list whatever its length. Returns the error sum.
int sendOneCommand(int laser, CmdBuffer buffer, int length, DeliveryOutcome *outcome = nullptr);
int sendOneCommand(const LaserProperty &laser, CmdBuffer buffer, int length,
                   DeliveryOutcome *outcome = nullptr);

// The one-command actions. Each sends its command and, when the error sum is
// not 0, prints its own line after the link's. Returns the error sum; the
// panel state is the callers' business. The forms without an outcome stay
// plain functions, for callers that hold them as pointers.
int resetDDS(int laser);
int resetDDS(int laser, DeliveryOutcome *outcome);
int saveConfigToFlash(int laser, int slot);
int saveConfigToFlash(int laser, int slot, DeliveryOutcome *outcome);
int runFlashConfig(int laser, int slot);
int runFlashConfig(int laser, int slot, DeliveryOutcome *outcome);
int resetDDS(const LaserProperty &laser, DeliveryOutcome *outcome);
int saveConfigToFlash(const LaserProperty &laser, int slot, DeliveryOutcome *outcome);
int runFlashConfig(const LaserProperty &laser, int slot, DeliveryOutcome *outcome);
