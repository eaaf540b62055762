// The RAM-load list as the build makes it: byte-exact lists per mode, every
// refusal with its messages, the command limit, and the signed scan width.
#include "app/core/event_list.h"
#include "app/core/frequency_plan.h"
#include "app/panel.h"
#include "devicelib/commands.h"
#include "list_text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The texts are compared in full, line ends included: kBadScan and kMaxCmd have none, the others
// do.
const char kRange[] = "FREQ Set to low or high ERROR\n";
const char kBadFreq[] = "Unnaceptable Frequency or Profile Setting\n";
const char kAcrossZero[] = "Fatal Error cannot ramp across zero\n";
const char kBadScan[] = "Bad Scan Setting";
const char kBadCp[] = "Bad CP Current Setting\n";
const char kMaxCmd[] = "MAX CMD Number Exceeded";

// The head shared by every mode, wrapped.
Lines head() {
    // Five commands and 13 bytes, in list entries 1 to 5. Lines leave out the unused entry 0, so a
    // line's index is one less than its entry number.
    return {"C0", "C1 A1", "C1 A0 01", "C1 A9 00 00", "C1 A6 03"};
}

// The left side is taken by value, so the lines are appended to a copy and head() can be reused
// for every case.
Lines operator+(Lines a, const Lines &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct SentCase {
    const char *name;
    int mode;
    double freq;
    double endFreq;
    double scanTime;
    Lines lines;
};

class BuildSent : public ::testing::TestWithParam<SentCase> {};

TEST_P(BuildSent, ListIsByteExactAndClean) {
    const SentCase &c = GetParam();
    EventListBuild build = buildEventList(exampleLaser(), c.mode, c.freq, c.endFreq, c.scanTime);
    EXPECT_FALSE(build.dacScanRequested);
    EXPECT_EQ(recordedMessages(), Lines{});
    EXPECT_EQ(listLines(build.list), c.lines);
    // The count includes entry 0, which holds no command, hence one more than the lines.
    EXPECT_EQ(build.list.count, static_cast<int>(c.lines.size()) + 1);
}

// Words go out low byte first: 300 MHz at divider 2 is 9.375 MHz, word 40265318 or 0x02666666,
// sent as 66 66 66 02. Steps are signed in two's complement, so -10 becomes F6 FF FF FF. They
// truncate toward zero: 31.25 MHz over 12 500 000 periods would need 10.74 and gets 10.
INSTANTIATE_TEST_SUITE_P(
    Modes, BuildSent,
    ::testing::Values(
        SentCase{"WorkedExample", MODE_CONST_FREQ, 3000, 0, 0, workedExampleLines()},
        SentCase{"NoDivider2000", MODE_CONST_FREQ, 2000, 0, 0,
                 head() + Lines{"C1 AF 01", "C1 A5 00 00 00 00 20", "C4 01"}},
        SentCase{"Negative3000", MODE_CONST_FREQ, -3000, 0, 0,
                 head() + Lines{"C1 AF 01", "C1 A5 00 00 00 00 18", "C1 A8 02", "C1 A2", "C1 A7 01",
                                "C1 A2", "C4 01"}},
        SentCase{"Scan3000To3500", MODE_DDS_SCAN, 3000, 3500, 100,
                 head() + Lines{"C1 AF 01", "C1 A5 00 00 00 00 18", "C1 A8 02", "C1 A2",
                                "C1 AA 01 05 00 00 00 01 00 64 00 00 00", "C4 01"}},
        // Divider from 3000, the reference for a negative lock, and a
        // downward sweep of 31.25 MHz (step -10).
        SentCase{"ScanNeg3000ToNeg2000", MODE_DDS_SCAN, -3000, -2000, 100,
                 head() + Lines{"C1 AF 01", "C1 A5 00 00 00 00 18", "C1 A8 02", "C1 A2", "C1 A7 01",
                                "C1 A2", "C1 AA 01 F6 FF FF FF 01 00 64 00 00 00", "C4 01"}},
        // Only the larger magnitude picks the divider: the start is 9.375 MHz.
        SentCase{"Scan300To3000", MODE_DDS_SCAN, 300, 3000, 100,
                 head() + Lines{"C1 AF 01", "C1 A5 00 66 66 66 02", "C1 A8 02", "C1 A2",
                                "C1 AA 01 1C 00 00 00 01 00 64 00 00 00", "C4 01"}},
        // A scan toward zero sweeps down: negative step -5.
        SentCase{"Scan3500To3000SweepsDown", MODE_DDS_SCAN, 3500, 3000, 100,
                 head() + Lines{"C1 AF 01", "C1 A5 00 00 00 00 1C", "C1 A8 02", "C1 A2",
                                "C1 AA 01 FB FF FF FF 01 00 64 00 00 00", "C4 01"}},
        // A stored mode outside 0..2 adds no mode commands.
        SentCase{"UnknownModeSendsHeadOnly", 7, 3000, 0, 0, head() + Lines{"C4 01"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Both globals start with values the build must replace. Index 1 is divider 2, the one for 3000
// MHz, and ddsClock comes from the laser's record.
TEST(BuildWorkedExample, ThirtyBytesCounterElevenAndGlobalsSet) {
    dividerIndex = 2; // the build must restart the search from index 0
    ddsClock = 0;
    EventListBuild build = buildEventList(exampleLaser(), MODE_CONST_FREQ, 3000, 0, 0);
    EXPECT_EQ(build.list.count, 11);
    int total = 0;
    // Starts at 1 because entry 0 is unused.
    for (int i = 1; i < build.list.count; ++i)
        total += build.list.lengths[static_cast<std::size_t>(i)];
    EXPECT_EQ(total, 30);
    EXPECT_EQ(dividerIndex, 1);
    EXPECT_EQ(ddsClock, 1000.0);
}

// Callers read LibErrors after a build to learn whether it was refused, so a message from an
// earlier action must not be taken for one of the build's.
TEST(BuildWorkedExample, EmptiesEarlierMessagesFirst) {
    LibErrors.count = 0;
    ZephelLibErr("left over from an action\n");
    EventListBuild build = buildEventList(exampleLaser(), MODE_CONST_FREQ, 3000, 0, 0);
    EXPECT_EQ(LibErrors.count, 0);
}

// cp1 replaces the example laser's cpSetting1 in every row; 0 is the accepted value used where
// something else is under test. The messages are compared in the order they were recorded.
struct RefusedCase {
    const char *name;
    int cp1;
    int mode;
    double freq;
    double endFreq;
    double scanTime;
    Lines messages;
};

class BuildRefused : public ::testing::TestWithParam<RefusedCase> {};

// A refusal does not stop the build: the messages say what was wrong and the list is still
// finished. A caller must therefore look at the messages, not at the list, before sending.
TEST_P(BuildRefused, RecordsExactlyTheseMessages) {
    const RefusedCase &c = GetParam();
    LaserProperty laser = exampleLaser();
    laser.cpSetting1 = c.cp1;
    EventListBuild build = buildEventList(laser, c.mode, c.freq, c.endFreq, c.scanTime);
    EXPECT_EQ(recordedMessages(), c.messages);
    EXPECT_FALSE(build.dacScanRequested);
    // Still a whole list: the start command ends it, whatever was rejected.
    ASSERT_GT(build.list.count, 1);
    EXPECT_EQ(listLines(build.list).back(), "C4 01");
}

// 150 is only out of range, while a constant 0 fails two checks and records both messages. A scan
// that starts at 0 records only the second, as its divider is chosen from the larger end, 3000.
INSTANTIATE_TEST_SUITE_P(
    Refusals, BuildRefused,
    ::testing::Values(RefusedCase{"Const150", 0, MODE_CONST_FREQ, 150, 0, 0, {kRange}},
                      RefusedCase{"ConstZero", 0, MODE_CONST_FREQ, 0, 0, 0, {kRange, kBadFreq}},
                      RefusedCase{
                          "ScanAcrossZero", 0, MODE_DDS_SCAN, 3000, -3000, 100, {kAcrossZero}},
                      RefusedCase{"ScanFromZero", 0, MODE_DDS_SCAN, 0, 3000, 100, {kBadFreq}},
                      RefusedCase{"ScanWidthZero", 0, MODE_DDS_SCAN, 3000, 3000, 100, {kBadScan}},
                      RefusedCase{"ScanTimeZero", 0, MODE_DDS_SCAN, 3000, 3500, 0, {kBadScan}},
                      RefusedCase{"BadChargePump", 10, MODE_CONST_FREQ, 3000, 0, 0, {kBadCp}}),
    [](const auto &info) { return std::string(info.param.name); });

// Neither the lock nor the scan is added, unlike a single rejected command, which keeps its place
// in the list.
TEST(BuildRefusedShape, AcrossZeroAddsNoModeCommands) {
    EventListBuild build = buildEventList(exampleLaser(), MODE_DDS_SCAN, 3000, -3000, 100);
    EXPECT_EQ(listLines(build.list), head() + Lines{"C4 01"});
}

// The command with the charge-pump settings is entry 4. Rejected, it shrinks to the one wrapper
// byte but still fills its entry, so the later commands keep their positions and the count stays
// at 11.
TEST(BuildRefusedShape, RejectedCommandBecomesTheMarkerAlone) {
    LaserProperty laser = exampleLaser();
    laser.cpSetting3 = 9;
    EventListBuild build = buildEventList(laser, MODE_CONST_FREQ, 3000, 0, 0);
    EXPECT_EQ(build.list.lengths[4], 1);
    EXPECT_EQ(listLines(build.list)[3], "C1");
    EXPECT_EQ(build.list.count, 11);
}

// This refusal is reported by dacScanRequested and records no message. Old messages are still
// cleared and ddsClock is still set, so that much happens before the build gives up. A count of 1
// means an empty list.
TEST(BuildDacScan, BuildsNothingAndKeepsNoBuffer) {
    LibErrors.count = 0;
    ZephelLibErr("old\n");
    ddsClock = 0;
    EventListBuild build = buildEventList(exampleLaser(), MODE_DAC_SCAN, 3000, 0, 0);
    EXPECT_TRUE(build.dacScanRequested);
    EXPECT_EQ(build.list.count, 1);
    for (const CmdBuffer &buffer : build.list.buffers)
        EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(LibErrors.count, 0);
    EXPECT_EQ(ddsClock, 1000.0);
}

// A list of n entries takes n - 1 commands (entry 0 stays unused) and refuses
// the next, whether or not it had to grow for them.
TEST(CommandListEntries, TakesOneCommandFewerThanItsEntriesAndRefusesTheNext) {
    for (const int entries : {ONE_COMMAND_LIST_ENTRIES, RAM_LOAD_LIST_ENTRIES}) {
        SCOPED_TRACE(entries);
        CommandList list(entries);
        // Starts at 1 to make n - 1 appends, the most that n entries can take.
        for (int i = 1; i < entries; ++i) {
            int length = 0;
            CmdBuffer buffer = cmd_FUD(&length);
            ASSERT_TRUE(list.append(std::move(buffer), length));
        }
        int length = 0;
        CmdBuffer refused = cmd_FUD(&length);
        EXPECT_FALSE(list.append(std::move(refused), length));
        // The refused append must leave the count and the size as they were, with entry 0 still
        // empty.
        EXPECT_EQ(list.count, entries);
        ASSERT_EQ(list.buffers.size(), static_cast<std::size_t>(entries));
        EXPECT_EQ(list.buffers[0], nullptr);
        EXPECT_EQ(list.lengths[static_cast<std::size_t>(entries) - 1], 1);
    }
}

// The limit check runs on the finished list, start command included: a list
// pre-filled with n one-byte commands shows where the refusal begins.
class CommandLimit : public ::testing::TestWithParam<int> {};

TEST_P(CommandLimit, RefusesThirtyNineCommandsOrMore) {
    const int before = GetParam();
    CommandList list(RAM_LOAD_LIST_ENTRIES);
    for (int i = 0; i < before; ++i) {
        int length = 0;
        CmdBuffer buffer = cmd_FUD(&length);
        ASSERT_TRUE(list.append(std::move(buffer), length));
    }
    // Cleared after the filling, so that only what finishEventList records is compared.
    LibErrors.count = 0;
    finishEventList(list);
    // finishEventList adds the start command, so 38 commands before it already make the 39 that
    // are refused.
    const int commands = before + 1;
    EXPECT_EQ(list.count, commands + 1);
    EXPECT_EQ(listLines(list).back(), "C4 01");
    // Finishing also wraps the commands: the bare one-byte A2 now has C1 in front.
    EXPECT_EQ(listLines(list)[1], "C1 A2");
    // The limit only records a message; the list is finished in full either way, as the checks
    // above show.
    if (commands >= 39)
        EXPECT_EQ(recordedMessages(), Lines{kMaxCmd});
    else
        EXPECT_EQ(recordedMessages(), Lines{});
}

// 37 and 38 lie on either side of the limit, ending as 38 and 39 commands. 12 is well below it,
// and 120 shows that a far longer list still fits and gives the message only once.
INSTANTIATE_TEST_SUITE_P(AroundTheLimit, CommandLimit, ::testing::Values(12, 37, 38, 39, 120),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // Test names may hold only letters, digits and underscores, as in
                             // After37Commands.
                             return "After" + std::to_string(info.param) + "Commands";
                         });

} // namespace
