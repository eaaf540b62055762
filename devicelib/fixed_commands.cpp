// Commands made of an opcode and at most one byte of small integer data.
#include "devicelib/alloc.h"
#include "devicelib/commands.h"
#include "devicelib/messages.h"
#include "devicelib/opcodes.h"

namespace {

bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// There is no argument to test, so this path has no rejection and the length is 1 whenever it
// returns.
CmdBuffer opcodeOnly(unsigned char opcode, int *length) {
    CmdBuffer buf = allocCommandBuffer(1);
    buf[0] = opcode;
    *length = 1;
    return buf;
}

} // namespace

CmdBuffer cmd_powerDDS(int state, int *length) {
    CmdBuffer buf = allocCommandBuffer(2);
    buf[0] = op::kPowerDDS; // this one writes its opcode before testing
    // A rejected call therefore returns a buffer that already holds the opcode; only the length of
    // 0 tells the caller not to send it.
    if (!inRange(state, 0, 1)) {
        ZephelLibErr(msg::kPowerDDS);
        *length = 0;
        return buf;
    }
    buf[1] = static_cast<unsigned char>(state);
    *length = 2;
    return buf;
}

CmdBuffer cmd_ddsReset(int *length) {
    return opcodeOnly(op::kDdsReset, length);
}

CmdBuffer cmd_FUD(int *length) {
    return opcodeOnly(op::kFUD, length);
}

CmdBuffer cmd_setProfile(int profile, int *length) {
    // The range test also protects the narrowing to one byte in opcodeAndByte: without it, 256
    // would be sent as profile 0.
    return opcodeAndByte(op::kSetProfile, profile, inRange(profile, 0, 3), msg::kProfile, length);
}

CmdBuffer cmd_waitForTrigger(int *length) {
    return opcodeOnly(op::kWaitForTrigger, length);
}

CmdBuffer cmd_setSwitchStates(int first, int second, int *length) {
    // First switch is bit 1, second switch bit 0.
    const bool accepted = inRange(first, 0, 1) && inRange(second, 0, 1);
    // First 1 and second 0 give 2, both 1 give 3. The 0 used for a rejected pair is not written to
    // the buffer.
    const int bits = accepted ? first * 2 + second : 0; // unchecked values could overflow
    return opcodeAndByte(op::kSwitchStates, bits, accepted, msg::kSwitchStates, length);
}

CmdBuffer cmd_clearEvents(int *length) {
    return opcodeOnly(op::kClearEvents, length);
}

CmdBuffer cmd_setAutoConfig(int slot, int *length) {
    return opcodeAndByte(op::kSetAutoConfig, slot, inRange(slot, 0, 4), msg::kConfigNum, length);
}

// Shares its slot range and message with cmd_setAutoConfig, so the recorded message does not tell
// which of the two refused.
CmdBuffer cmd_exctAutoConfig(int slot, int *length) {
    return opcodeAndByte(op::kExctAutoConfig, slot, inRange(slot, 0, 4), msg::kConfigNum, length);
}

// A flag of 0 is a valid command and is sent as its data byte.
CmdBuffer cmd_startSeq(int flag, int *length) {
    return opcodeAndByte(op::kStartSeq, flag, inRange(flag, 0, 1), msg::kStartSeq, length);
}

CmdBuffer cmd_tcpTrig(int flag, int *length) {
    return opcodeAndByte(op::kTcpTrig, flag, inRange(flag, 0, 1), msg::kTcpTrig, length);
}

CmdBuffer cmd_forceMonCon(int *length) {
    return opcodeOnly(op::kForceMonCon, length);
}
