// Phase-frequency detector and charge-pump commands.
#include "devicelib/alloc.h"
#include "devicelib/commands.h"
#include "devicelib/messages.h"
#include "devicelib/opcodes.h"

namespace {

constexpr int kCpCurentSize = 3;

bool isFlag(int value) {
    return value == 0 || value == 1;
}

// Charge-pump setting 1 (0, 20, 40, 60) lands in bits 7-6 of the current byte.
bool addCurrentSetting1(int setting, unsigned char *bits) {
    if (setting != 0 && setting != 20 && setting != 40 && setting != 60)
        return false;
    *bits = static_cast<unsigned char>(*bits + (setting / 20) * 0x40);
    return true;
}

// Charge-pump setting 2 (even, 0 to 14) lands as its half in bits 2-0.
bool addCurrentSetting2(int setting, unsigned char *bits) {
    if (setting < 0 || setting > 14 || setting % 2 != 0)
        return false;
    *bits = static_cast<unsigned char>(*bits + setting / 2);
    return true;
}

// Charge-pump setting 3 (0 to 8) lands in bits 5-3; 1-4 and 5-8 share those
// bits (100 to 111) and 5-8 also set the extra byte.
bool addCurrentSetting3(int setting, unsigned char *bits, unsigned char *extra) {
    if (setting < 0 || setting > 8)
        return false;
    if (setting == 0)
        return true;
    const int level = (setting - 1) % 4; // 0..3 -> bits 100..111
    *bits = static_cast<unsigned char>(*bits + 0x20 + level * 0x08);
    if (setting >= 5)
        *extra = 0x01;
    return true;
}

} // namespace

CmdBuffer cmd_setPFD_Div(int divider, int *length) {
    const bool accepted = divider == 1 || divider == 2 || divider == 4;
    return opcodeAndByte(op::kSetPFDDiv, divider, accepted, msg::kPfdDivider, length);
}

CmdBuffer cmd_powerPFD(int first, int second, int third, int *length) {
    const bool accepted = isFlag(first) && isFlag(second) && isFlag(third);
    // Bit 0: third flag off; bit 1: second flag; bit 3: first flag off.
    const int flags = accepted ? (third == 0 ? 1 : 0) * int_pow(2, 0) + second * int_pow(2, 1) +
                                     (first == 0 ? 1 : 0) * int_pow(2, 3)
                               : 0;
    return opcodeAndByte(op::kPowerPFD, flags, accepted, msg::kPfdPower, length);
}

CmdBuffer cmd_setCPRef(int reference, int *length) {
    return opcodeAndByte(op::kSetCPRef, reference, isFlag(reference), msg::kCpRef, length);
}

CmdBuffer cmd_setCPCurent(int setting1, int setting2, int setting3, int *length) {
    CmdBuffer buf = allocCommandBuffer(kCpCurentSize);
    buf[0] = op::kSetCPCurent;
    buf[1] = 0x00;
    buf[2] = 0x00;
    // All three settings are evaluated whatever the others gave.
    int faults = 0;
    faults += addCurrentSetting1(setting1, &buf[1]) ? 0 : 1;
    faults += addCurrentSetting2(setting2, &buf[1]) ? 0 : 1;
    faults += addCurrentSetting3(setting3, &buf[1], &buf[2]) ? 0 : 1;
    if (faults != 0) {
        ZephelLibErr(msg::kCpCurrent); // once, however many settings were bad
        *length = 0;
        return buf;
    }
    *length = kCpCurentSize;
    return buf;
}
