/*
 * Checks the byte encodings and rejections of four commands: the PFD divider, the charge pump
 * reference, the PFD power flags and the charge pump current. A case pairs a label and a call with
 * either the expected hex bytes or the expected error text, the other being nullptr, and goes to
 * the shared checker in encoder_cases. Fixed lists use checkAll, while the tables of plain numbers
 * build their label and call row by row for check.
 */
#include "encoder_cases.h"

#include <string>

using encoder_cases::Case;

namespace {

const char *const kDivider = "Bad PFD Divider Setting\n";
const char *const kPfd = "Bad PFD Setting\n";
const char *const kRef = "Bad CP Ref Setting\n";
const char *const kCurrent = "Bad CP Current Setting\n";

// The divider is checked as a full int: 257 has the low byte 01, so narrowing it to a byte before
// the check would let it pass as divider 1.
TEST(DeviceLibPfdCommands, DividerAndReference) {
    encoder_cases::checkAll({
        {"divider 1", [](int *n) { return cmd_setPFD_Div(1, n); }, "A8 01", nullptr},
        {"divider 2", [](int *n) { return cmd_setPFD_Div(2, n); }, "A8 02", nullptr},
        {"divider 4", [](int *n) { return cmd_setPFD_Div(4, n); }, "A8 04", nullptr},
        {"divider 0", [](int *n) { return cmd_setPFD_Div(0, n); }, nullptr, kDivider},
        {"divider 3", [](int *n) { return cmd_setPFD_Div(3, n); }, nullptr, kDivider},
        {"divider 8", [](int *n) { return cmd_setPFD_Div(8, n); }, nullptr, kDivider},
        {"divider -1", [](int *n) { return cmd_setPFD_Div(-1, n); }, nullptr, kDivider},
        {"divider 257", [](int *n) { return cmd_setPFD_Div(257, n); }, nullptr, kDivider},
        {"reference 1", [](int *n) { return cmd_setCPRef(1, n); }, "A7 01", nullptr},
        {"reference 0", [](int *n) { return cmd_setCPRef(0, n); }, "A7 00", nullptr},
        {"reference 2", [](int *n) { return cmd_setCPRef(2, n); }, nullptr, kRef},
        {"reference -1", [](int *n) { return cmd_setCPRef(-1, n); }, nullptr, kRef},
    });
}

// The second byte starts at 09 with no flag set. The first flag clears bit 3, the second sets bit
// 1 and the third clears bit 0, so 1,0,0 gives 01 and 0,1,1 gives 0A.
TEST(DeviceLibPfdCommands, PowerFlagsAllCombinations) {
    struct Row {
        int first, second, third;
        const char *hex;
    };
    const Row rows[] = {
        {0, 0, 0, "A6 09"}, {0, 0, 1, "A6 08"}, {0, 1, 0, "A6 0B"}, {0, 1, 1, "A6 0A"},
        {1, 0, 0, "A6 01"}, {1, 0, 1, "A6 00"}, {1, 1, 0, "A6 03"}, {1, 1, 1, "A6 02"},
    };
    for (const Row &r : rows) {
        // A named string, because the case holds just its c_str() and the text must live until
        // check returns.
        const std::string label = "powerPFD " + std::to_string(r.first) + std::to_string(r.second) +
                                  std::to_string(r.third);
        encoder_cases::check({label.c_str(),
                              [r](int *n) { return cmd_powerPFD(r.first, r.second, r.third, n); },
                              r.hex, nullptr});
    }
    // One flag other than 0 or 1 is enough to reject the call, wherever it stands.
    encoder_cases::checkAll({
        {"second flag 2", [](int *n) { return cmd_powerPFD(1, 2, 0, n); }, nullptr, kPfd},
        {"first flag -1", [](int *n) { return cmd_powerPFD(-1, 0, 0, n); }, nullptr, kPfd},
        {"third flag 2", [](int *n) { return cmd_powerPFD(0, 0, 2, n); }, nullptr, kPfd},
        {"all wrong", [](int *n) { return cmd_powerPFD(5, 5, 5, n); }, nullptr, kPfd},
    });
}

// Byte 1 joins three parts. Setting 1 counts in steps of 20, setting 2 is halved, and setting 3
// puts 4 to 7 in its three bits, starting over at 5 with byte 2 set to 1. For 20, 6, 6 that is 40
// + 03 + 28 = 6B, with byte 2 = 01.
TEST(DeviceLibPfdCommands, ChargePumpCurrentEncoding) {
    struct Row {
        int s1, s2, s3;
        const char *hex;
    };
    const Row rows[] = {
        // Setting 1 alone: bits 7-6.
        {0, 0, 0, "A9 00 00"},
        {20, 0, 0, "A9 40 00"},
        {40, 0, 0, "A9 80 00"},
        {60, 0, 0, "A9 C0 00"},
        // Setting 2 alone: its half in bits 2-0.
        {0, 2, 0, "A9 01 00"},
        {0, 8, 0, "A9 04 00"},
        {0, 14, 0, "A9 07 00"},
        // Setting 3 alone: bits 5-3, 5 to 8 also set byte 2.
        {0, 0, 1, "A9 20 00"},
        {0, 0, 2, "A9 28 00"},
        {0, 0, 3, "A9 30 00"},
        {0, 0, 4, "A9 38 00"},
        {0, 0, 5, "A9 20 01"},
        {0, 0, 6, "A9 28 01"},
        {0, 0, 7, "A9 30 01"},
        {0, 0, 8, "A9 38 01"},
        // Combinations.
        {20, 6, 6, "A9 6B 01"},
        {60, 14, 8, "A9 FF 01"},
        {60, 14, 4, "A9 FF 00"},
        {40, 2, 1, "A9 A1 00"},
    };
    for (const Row &r : rows) {
        const std::string label = "setCPCurent " + std::to_string(r.s1) + "," +
                                  std::to_string(r.s2) + "," + std::to_string(r.s3);
        encoder_cases::check({label.c_str(),
                              [r](int *n) { return cmd_setCPCurent(r.s1, r.s2, r.s3, n); }, r.hex,
                              nullptr});
    }
}

// Settings fail for being off their step (10, 3) or out of range (80, 16, 9, negatives). The
// expected text is the same whichever setting is wrong, and also when several are.
TEST(DeviceLibPfdCommands, ChargePumpCurrentRejectsWithOneMessage) {
    encoder_cases::checkAll({
        {"setting 1 = 10", [](int *n) { return cmd_setCPCurent(10, 0, 0, n); }, nullptr, kCurrent},
        {"setting 1 = -20", [](int *n) { return cmd_setCPCurent(-20, 0, 0, n); }, nullptr,
         kCurrent},
        {"setting 1 = 80", [](int *n) { return cmd_setCPCurent(80, 0, 0, n); }, nullptr, kCurrent},
        {"setting 2 odd", [](int *n) { return cmd_setCPCurent(0, 3, 0, n); }, nullptr, kCurrent},
        {"setting 2 = 16", [](int *n) { return cmd_setCPCurent(0, 16, 0, n); }, nullptr, kCurrent},
        {"setting 2 = -2", [](int *n) { return cmd_setCPCurent(0, -2, 0, n); }, nullptr, kCurrent},
        {"setting 3 = 9", [](int *n) { return cmd_setCPCurent(0, 0, 9, n); }, nullptr, kCurrent},
        {"setting 3 = -1", [](int *n) { return cmd_setCPCurent(0, 0, -1, n); }, nullptr, kCurrent},
        {"all three wrong", [](int *n) { return cmd_setCPCurent(10, 3, 9, n); }, nullptr, kCurrent},
        {"extremes", [](int *n) { return cmd_setCPCurent(-2147483647 - 1, 2147483647, -7, n); },
         nullptr, kCurrent},
    });
}

} // namespace
