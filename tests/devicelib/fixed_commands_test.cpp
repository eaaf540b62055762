/*
 * Checks the encoders whose command is an opcode alone or an opcode with one argument byte. The
 * tables pair accepted values with their bytes and, where there is an argument, values out of
 * range with the message they must leave. checkAll empties the shared error list before each row,
 * so a message cannot carry over into the next one.
 */
#include "encoder_cases.h"

using encoder_cases::Case;

namespace {

// The recorded text must match these exactly, line break included.
const char *const kPower = "INVALID powerDDS Command\n";
const char *const kProfile = "Unnaceptable Profile\n";
const char *const kSwitch = "Bad CMOS Switch Setting\n";
const char *const kConfig = "Invalid Config Num\n";
const char *const kStart = "Invalid startSeq parameter\n";
// Unlike the texts above, this one has no line break at its end.
const char *const kTrigger = "Bad TCP Trigger";

// The length pointer is the only parameter here, so there is no value to refuse and no row expects
// a message.
TEST(DeviceLibFixedCommands, OneByteCommandsAlwaysSucceed) {
    encoder_cases::checkAll({
        {"ddsReset", [](int *n) { return cmd_ddsReset(n); }, "A1", nullptr},
        {"FUD", [](int *n) { return cmd_FUD(n); }, "A2", nullptr},
        {"waitForTrigger", [](int *n) { return cmd_waitForTrigger(n); }, "A4", nullptr},
        {"clearEvents", [](int *n) { return cmd_clearEvents(n); }, "C0", nullptr},
        {"forceMonCon", [](int *n) { return cmd_forceMonCon(n); }, "C6", nullptr},
    });
}

TEST(DeviceLibFixedCommands, PowerDDSAndProfile) {
    // 259 is 0x103: cut to one byte first it would pass as profile 3, so the range must be tested
    // on the whole int.
    encoder_cases::checkAll({
        {"powerDDS 1", [](int *n) { return cmd_powerDDS(1, n); }, "A0 01", nullptr},
        {"powerDDS 0", [](int *n) { return cmd_powerDDS(0, n); }, "A0 00", nullptr},
        {"powerDDS 2", [](int *n) { return cmd_powerDDS(2, n); }, nullptr, kPower},
        {"powerDDS -1", [](int *n) { return cmd_powerDDS(-1, n); }, nullptr, kPower},
        {"setProfile 0", [](int *n) { return cmd_setProfile(0, n); }, "A3 00", nullptr},
        {"setProfile 3", [](int *n) { return cmd_setProfile(3, n); }, "A3 03", nullptr},
        {"setProfile 4", [](int *n) { return cmd_setProfile(4, n); }, nullptr, kProfile},
        {"setProfile -1", [](int *n) { return cmd_setProfile(-1, n); }, nullptr, kProfile},
        {"setProfile 259", [](int *n) { return cmd_setProfile(259, n); }, nullptr, kProfile},
    });
}

TEST(DeviceLibFixedCommands, SwitchStatesPutFirstSwitchInBitOne) {
    // The byte is twice the first switch plus the second, so (1,0) gives 02. Both values have to
    // be tested before they are combined: doubling INT_MAX would overflow a signed int, and -1
    // would set bits beyond the two.
    encoder_cases::checkAll({
        {"(0,0)", [](int *n) { return cmd_setSwitchStates(0, 0, n); }, "AF 00", nullptr},
        {"(0,1)", [](int *n) { return cmd_setSwitchStates(0, 1, n); }, "AF 01", nullptr},
        {"(1,0)", [](int *n) { return cmd_setSwitchStates(1, 0, n); }, "AF 02", nullptr},
        {"(1,1)", [](int *n) { return cmd_setSwitchStates(1, 1, n); }, "AF 03", nullptr},
        // Both wrong still records exactly one message.
        {"(2,2)", [](int *n) { return cmd_setSwitchStates(2, 2, n); }, nullptr, kSwitch},
        {"(0,-1)", [](int *n) { return cmd_setSwitchStates(0, -1, n); }, nullptr, kSwitch},
        {"(INT_MAX,1)", [](int *n) { return cmd_setSwitchStates(2147483647, 1, n); }, nullptr,
         kSwitch},
    });
}

TEST(DeviceLibFixedCommands, ConfigSlotsStartAndTrigger) {
    // Both config encoders accept slots 0 to 4 and share one message, so a failing row is told
    // apart by its label, not by the text.
    encoder_cases::checkAll({
        {"setAutoConfig 4", [](int *n) { return cmd_setAutoConfig(4, n); }, "C2 04", nullptr},
        {"setAutoConfig 0", [](int *n) { return cmd_setAutoConfig(0, n); }, "C2 00", nullptr},
        {"setAutoConfig 5", [](int *n) { return cmd_setAutoConfig(5, n); }, nullptr, kConfig},
        {"setAutoConfig -1", [](int *n) { return cmd_setAutoConfig(-1, n); }, nullptr, kConfig},
        {"exctAutoConfig 0", [](int *n) { return cmd_exctAutoConfig(0, n); }, "C3 00", nullptr},
        {"exctAutoConfig 4", [](int *n) { return cmd_exctAutoConfig(4, n); }, "C3 04", nullptr},
        {"exctAutoConfig 5", [](int *n) { return cmd_exctAutoConfig(5, n); }, nullptr, kConfig},
        {"startSeq 1", [](int *n) { return cmd_startSeq(1, n); }, "C4 01", nullptr},
        {"startSeq 0", [](int *n) { return cmd_startSeq(0, n); }, "C4 00", nullptr},
        {"startSeq 2", [](int *n) { return cmd_startSeq(2, n); }, nullptr, kStart},
        {"tcpTrig 1", [](int *n) { return cmd_tcpTrig(1, n); }, "C5 01", nullptr},
        {"tcpTrig 3", [](int *n) { return cmd_tcpTrig(3, n); }, nullptr, kTrigger},
        {"tcpTrig -1", [](int *n) { return cmd_tcpTrig(-1, n); }, nullptr, kTrigger},
    });
}

} // namespace
