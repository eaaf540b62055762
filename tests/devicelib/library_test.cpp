// The error list, the two small helpers and the exhausted-memory exit.
#include "devicelib/encoder_table.h"
#include "devicelib/test_seam.h"
#include "encoder_cases.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Twelve calls fail in turn, and the list must hold the first ten messages in call order: once it
// is full, later ones are dropped and the earlier ones stay.
TEST(DeviceLibErrorList, TwelveRejectionsKeepTheFirstTenInOrder) {
    encoder_cases::clearLibErrors();
    // Every row breaks its encoder's range, for example setCPCurent with 1 where 0, 20, 40 or 60
    // is taken. The order must match firstTen below.
    const std::vector<std::function<CmdBuffer(int *)>> rejected = {
        [](int *n) { return cmd_powerDDS(2, n); },
        [](int *n) { return cmd_setProfile(4, n); },
        [](int *n) { return cmd_setSwitchStates(2, 0, n); },
        [](int *n) { return cmd_setAutoConfig(5, n); },
        [](int *n) { return cmd_startSeq(2, n); },
        [](int *n) { return cmd_tcpTrig(2, n); },
        [](int *n) { return cmd_setPFD_Div(3, n); },
        [](int *n) { return cmd_powerPFD(2, 0, 0, n); },
        [](int *n) { return cmd_setCPRef(2, n); },
        [](int *n) { return cmd_setCPCurent(1, 0, 0, n); },
        [](int *n) { return cmd_setDac(-1.0, n); },      // eleventh: dropped
        [](int *n) { return cmd_exctAutoConfig(9, n); }, // twelfth: dropped
    };
    for (const auto &call : rejected) {
        // Starting at -1 shows that the encoder itself writes 0 on rejection. The buffer is still
        // non-null, so a caller must go by the length.
        int length = -1;
        const CmdBuffer buf = call(&length);
        EXPECT_NE(buf, nullptr);
        EXPECT_EQ(length, 0);
    }
    const std::vector<std::string> firstTen = {
        "INVALID powerDDS Command\n",   "Unnaceptable Profile\n",
        "Bad CMOS Switch Setting\n",    "Invalid Config Num\n",
        "Invalid startSeq parameter\n", "Bad TCP Trigger",
        "Bad PFD Divider Setting\n",    "Bad PFD Setting\n",
        "Bad CP Ref Setting\n",         "Bad CP Current Setting\n",
    };
    EXPECT_EQ(LibErrors.count, 10);
    EXPECT_EQ(encoder_cases::recordedMessages(), firstTen);
}

TEST(DeviceLibErrorList, RecordsThePointerItWasGiven) {
    encoder_cases::clearLibErrors();
    // Static storage keeps the text alive after the test, since the list goes on holding this
    // pointer.
    static const char text[] = "caller's own message";
    ZephelLibErr(text);
    ASSERT_EQ(LibErrors.count, 1);
    EXPECT_EQ(LibErrors.messages[0], text); // neither copied nor altered
}

TEST(DeviceLibHelpers, IntPow) {
    struct Row {
        int base, exponent, expected;
    };
    // Negative exponents give 1 rather than a fraction cut to 0, and 2^30 is the largest power of
    // two a 32-bit int holds.
    const Row rows[] = {{2, 0, 1},   {2, 3, 8}, {5, -1, 1}, {2, 1, 2},           {3, 4, 81},
                        {-2, 3, -8}, {0, 0, 1}, {0, 5, 0},  {2, 30, 1073741824}, {7, -100, 1}};
    for (const Row &r : rows)
        EXPECT_EQ(int_pow(r.base, r.exponent), r.expected) << r.base << "^" << r.exponent;
}

TEST(DeviceLibHelpers, ZeroClearsExactlyCountBytes) {
    unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
    // Starts at index 1 so that the 1 before and the 5 after the range would show a write outside
    // it.
    zero(bytes + 1, 3);
    EXPECT_EQ(encoder_cases::toHex(bytes, 6), "01 00 00 00 05 06");
    zero(bytes, 0);
    zero(bytes, -4);
    EXPECT_EQ(encoder_cases::toHex(bytes, 6), "01 00 00 00 05 06");
}

// Exhausted memory: every allocating encoder tells the hook (or standard
// error) and ends the process with status 1, never returning to the caller.
class DeviceLibOutOfMemory : public ::testing::Test {
  protected:
    // The threadsafe style runs the test binary afresh for the child process instead of going on
    // from a bare fork.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void reportingHook(const char *title, const char *text) {
    std::fprintf(stderr, "hook saw [%s] [%s]\n", title, text);
    // Returning from the hook must not return to the encoder's caller.
}

void allocateWithExhaustedHeap(const std::function<CmdBuffer(int *)> &call) {
    // Runs inside EXPECT_EXIT, so the failure is armed in the child and the parent's allocations
    // are untouched.
    devicelib_test_seam::failNextAllocation();
    int length = 0;
    const CmdBuffer buf = call(&length);
    // Reached only if the encoder returns; the extra line and status 0 then both fail the
    // expectation.
    std::fprintf(stderr, "returned to the caller\n");
    std::_Exit(0);
}

TEST_F(DeviceLibOutOfMemory, WithoutHookPrintsToStandardErrorAndExitsWithOne) {
    int allocating = 0;
    for (const encoders::Entry &entry : encoders::table()) {
        if (entry.length == 0)
            continue; // no encoding: nothing is allocated
        SCOPED_TRACE(entry.name);
        // Counted outside EXPECT_EXIT, because changes made in the child do not reach the parent.
        ++allocating;
        EXPECT_EXIT(
            allocateWithExhaustedHeap([&entry](int *n) { return encoders::callExample(entry, n); }),
            ::testing::ExitedWithCode(1), "Memory Error\nInsufficient Memory, Exiting\n$");
    }
    EXPECT_EQ(allocating, 22); // every encoder but StopDDSScan
}

TEST_F(DeviceLibOutOfMemory, HookIsCalledAndTheProcessStillExits) {
    EXPECT_EXIT(
        {
            setOutOfMemoryHook(reportingHook);
            allocateWithExhaustedHeap([](int *n) { return cmd_setFreq(0, 1.0, n); });
        },
        ::testing::ExitedWithCode(1),
        "hook saw \\[Memory Error\\] \\[Insufficient Memory, Exiting\\]\n$");
}

} // namespace
