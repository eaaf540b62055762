/*
 * Tests how a byte stream is split into commands and how a broken stream is reported. Most checks
 * compare splits of the same bytes in different piece sizes, since a network may cut the data
 * anywhere and the result must not depend on that. StreamSplitter keeps an unfinished command
 * between calls of feed(), and finish() decides whether the end fell between commands or inside
 * one. After the first error the splitter takes no more input and keeps that error.
 */
#include "app/core/decode/decoder.h"
#include "tests/sim/hex.h"

#include <gtest/gtest.h>
#include <random>

using namespace sim;

namespace {

// The parts of a command compared here. The defaulted == lets whole vectors be compared in one
// expectation.
struct Seen {
    std::uint64_t offset;
    bool event;
    std::string name;
    std::string hex;
    bool operator==(const Seen &) const = default;
};

std::vector<Seen> summarize(const std::vector<DecodedCommand> &commands) {
    std::vector<Seen> seen;
    for (const DecodedCommand &c : commands)
        seen.push_back({c.offset, c.event, std::string(c.name), hexBytes(c.bytes)});
    return seen;
}

// Feeds `bytes` in pieces whose sizes come from `nextSize`, then ends the stream.
SplitResult feedInPieces(const std::vector<std::uint8_t> &bytes,
                         const std::function<std::size_t()> &nextSize) {
    StreamSplitter splitter(1000.0);
    SplitResult result;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // The last piece is cut to what is left. nextSize must not return 0, or the loop would
        // never move on.
        const std::size_t n = std::min(nextSize(), bytes.size() - at);
        if (!splitter.feed(std::span(bytes.data() + at, n), result.commands))
            break;
        at += n;
    }
    // Called after a break as well: the first error stays in place, and without one a command
    // still waiting for bytes becomes a cut-off error.
    splitter.finish();
    result.error = splitter.error();
    return result;
}

} // namespace

TEST(SimSplitter, WorkedRamLoadListSplitsTheSameWhateverTheChunking) {
    const std::vector<std::uint8_t> bytes = fromHex(ramLoadHex());
    ASSERT_EQ(bytes.size(), 30u);

    const SplitResult whole = splitStream(bytes, 1000.0);
    ASSERT_FALSE(whole.error.has_value());
    // Each offset is the one before plus the length of that command, marker included: setFreq at
    // 16 has 7 bytes, so the next starts at 23. The last ends at 28 + 2 = 30.
    const std::vector<Seen> expected = {
        {0, false, "clearEvents", "C0"},
        {1, true, "ddsReset", "C1 A1"},
        {3, true, "powerDDS", "C1 A0 01"},
        {6, true, "setCPCurent", "C1 A9 00 00"},
        {10, true, "powerPFD", "C1 A6 03"},
        {13, true, "setSwitchStates", "C1 AF 01"},
        {16, true, "setFreq", "C1 A5 00 00 00 00 18"},
        {23, true, "setPFD_Div", "C1 A8 02"},
        {26, true, "FUD", "C1 A2"},
        {28, false, "startSeq", "C4 01"},
    };
    EXPECT_EQ(summarize(whole.commands), expected);

    const SplitResult bytewise = feedInPieces(bytes, [] { return std::size_t{1}; });
    EXPECT_FALSE(bytewise.error.has_value());
    EXPECT_EQ(summarize(bytewise.commands), expected);

    // The fixed seed makes a failing round repeatable. Sizes up to 14 exceed the longest frame of
    // 13 bytes, so a piece can hold part of a command or several.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        std::uniform_int_distribution<std::size_t> size(1, 14);
        const SplitResult chunked = feedInPieces(bytes, [&] { return size(random); });
        ASSERT_FALSE(chunked.error.has_value());
        ASSERT_EQ(summarize(chunked.commands), expected) << "round " << round;
    }
}

TEST(SimSplitter, BadInputIsReportedAtItsOffsetAndStopsTheStream) {
    // A marker belongs to its command's bytes, but not to the count in a cut-off message: C1 A5 00
    // 00 counts as 3 of 6. A cut-off command is placed at its marker, an unknown opcode at the
    // opcode itself, so C1 B0 gives offset 1.
    const struct {
        const char *hex;
        std::size_t commandsBefore;
        StreamError::Kind kind;
        std::uint64_t offset;
        const char *bytes;
        const char *message;
    } table[] = {
        {"C0 C1 A1 12 A2", 2, StreamError::Kind::UnknownOpcode, 3, "12",
         "unknown opcode 0x12 at offset 3"},
        {"C1 B0 A2", 0, StreamError::Kind::UnknownOpcode, 1, "C1 B0",
         "unknown opcode 0xB0 at offset 1"},
        {"A2 C1 C1 A2", 1, StreamError::Kind::MarkerAfterMarker, 2, "C1 C1",
         "event marker 0xC1 at offset 2 follows another event marker"},
        {"C0 C1 A5 00 00", 1, StreamError::Kind::CutOff, 1, "C1 A5 00 00",
         "setFreq at offset 1 cut off: 3 of 6 bytes received"},
        {"AA 01 0A", 0, StreamError::Kind::CutOff, 0, "AA 01 0A",
         "ScanDDS at offset 0 cut off: 3 of 12 bytes received"},
        {"C0 C1", 1, StreamError::Kind::CutOff, 1, "C1",
         "event marker at offset 1 cut off: no command follows"},
        {"00", 0, StreamError::Kind::UnknownOpcode, 0, "00", "unknown opcode 0x00 at offset 0"},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.hex);
        // Once byte by byte and once in a single piece, as each row is shorter than 64 bytes.
        for (std::size_t piece : {std::size_t{1}, std::size_t{64}}) {
            const SplitResult r = feedInPieces(fromHex(row.hex), [piece] { return piece; });
            EXPECT_EQ(r.commands.size(), row.commandsBefore);
            ASSERT_TRUE(r.error.has_value());
            EXPECT_EQ(r.error->kind, row.kind);
            EXPECT_EQ(r.error->offset, row.offset);
            EXPECT_EQ(hexBytes(r.error->bytes), row.bytes);
            EXPECT_EQ(r.error->message, row.message);
        }
    }
}

TEST(SimSplitter, NothingIsReadAfterABreak) {
    StreamSplitter splitter;
    std::vector<DecodedCommand> out;
    // A2 is a whole command and FF breaks the stream at offset 1. The valid bytes fed next must
    // add nothing, so one command remains.
    EXPECT_FALSE(splitter.feed(fromHex("A2 FF"), out));
    EXPECT_FALSE(splitter.feed(fromHex("A2 A2"), out));
    EXPECT_EQ(out.size(), 1u);
    EXPECT_FALSE(splitter.finish());
    EXPECT_EQ(splitter.error()->offset, 1u);
}

TEST(SimSplitter, EndingBetweenCommandsIsClean) {
    StreamSplitter splitter;
    std::vector<DecodedCommand> out;
    // Finishing with nothing pending is no error and does not close the splitter: the feed below
    // still works.
    EXPECT_TRUE(splitter.finish()); // an empty connection
    EXPECT_TRUE(splitter.feed(fromHex("C1 AA 01 0A 00 00 00 01 00 64 00 00"), out));
    EXPECT_TRUE(out.empty());
    // The bytes so far are the marker and 11 of ScanDDS's 12, which are held back without output.
    EXPECT_EQ(splitter.pendingSize(), 12u);
    EXPECT_TRUE(splitter.feed(fromHex("00"), out)); // the 13th byte completes the longest frame
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "ScanDDS");
    EXPECT_EQ(splitter.pendingSize(), 0u);
    EXPECT_TRUE(splitter.finish());
    // Counts the bytes of the whole stream, so it stays at 13 when the pending bytes drop to 0.
    EXPECT_EQ(splitter.bytesSeen(), 13u);
}
