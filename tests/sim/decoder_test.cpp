/*
 * Checks how command bytes become a DecodedCommand and how that is described as named fields. Most
 * cases run hex text through decodeHex and compare either the typed data or the text from
 * fieldsOf. Malformed input throws, while a well-formed command with an out-of-range value still
 * decodes and carries a list of problems. Values in MHz depend on a clock passed alongside the
 * bytes, so the tests either supply 1000 MHz or remove it.
 */
#include "app/core/decode/command_fields.h"
#include "app/core/decode/decoder.h"
#include "tests/sim/hex.h"
#include "tools/orvendel-sim/sim_output.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace sim;

namespace {

constexpr double CLOCK = 1000.0; // MHz, the clock of the documented examples

// Throws std::invalid_argument unless the text holds exactly one whole command, with or without
// the C1 prefix.
DecodedCommand decodeHex(const std::string &hex, std::optional<double> clock = CLOCK) {
    const auto bytes = fromHex(hex);
    return decodeCommand(bytes, clock);
}

// Fields as "k=v" text: exact for integers and for the exactly representable doubles used here.
std::string fieldsOf(const DecodedCommand &cmd) {
    return humanFields(describeCommand(cmd));
}

// One expected decoding: the bytes, the command's name and its fields in the order they are
// described. Commands without arguments have empty fields.
struct Row {
    const char *hex;
    const char *name;
    const char *fields;
};

// One row per opcode, with the examples of the command formats.
const Row EVERY_OPCODE[] = {
    {"A0 01", "powerDDS", "state=1"},
    {"A1", "ddsReset", ""},
    {"A2", "FUD", ""},
    {"A3 03", "setProfile", "profile=3"},
    {"A4", "waitForTrigger", ""},
    {"A5 00 00 00 00 18", "setFreq", "profile=0 word=402653184 freqMHz=93.75"},
    {"A5 00 00 00 00 20", "setFreq", "profile=0 word=536870912 freqMHz=125"},
    {"A6 03", "powerPFD", "flags=3 first=1 second=1 third=0"},
    {"A7 01", "setCPRef", "reference=1"},
    {"A8 02", "setPFD_Div", "divider=2"},
    {"A9 6B 01", "setCPCurent", "currentByte=107 rangeByte=1 cp1=20 cp2=6 cp3=6"},
    {"AA 01 0A 00 00 00 01 00 64 00 00 00", "ScanDDS", "constant=1 step=10 interval=1 timeMs=100"},
    {"AA 01 F6 FF FF FF 01 00 64 00 00 00", "ScanDDS", "constant=1 step=-10 interval=1 timeMs=100"},
    {"AB", "StopDDSRamp", ""},
    {"AC 22 00 00 00 01 00", "beginDDSRamp", "step=34 interval=1"},
    {"AC FF FF FF FF 1D 00", "beginDDSRamp", "step=-1 interval=29"},
    {"AD E8 03", "setDac", "code=1000 volts=1"},
    {"AD FF 0F", "setDac", "code=4095 volts=4.095"},
    {"AE 0A 00 01 00 E8 03 D0 07", "dacScan",
     "interval=10 constant=1 lowCode=1000 highCode=2000 lowVolts=1 highVolts=2"},
    {"AF 01", "setSwitchStates", "switches=1 first=0 second=1"},
    {"AF 02", "setSwitchStates", "switches=2 first=1 second=0"},
    {"C0", "clearEvents", ""},
    {"C2 04", "setAutoConfig", "slot=4"},
    {"C3 00", "exctAutoConfig", "slot=0"},
    {"C4 01", "startSeq", "flag=1"},
    {"C5 01", "tcpTrig", "flag=1"},
    {"C6", "forceMonCon", ""},
};

// Fields without the ones that need the clock, for rows decoded without one.
std::string withoutClockFields(const DecodedCommand &cmd) {
    // Works on a copy so that the caller can still describe the original with its clock.
    DecodedCommand copy = cmd;
    copy.clockMHz.reset();
    return fieldsOf(copy);
}

} // namespace

TEST(SimDecoder, DecodesEveryOpcodeIntoItsFields) {
    for (const Row &row : EVERY_OPCODE) {
        SCOPED_TRACE(row.hex);
        const DecodedCommand plain = decodeHex(row.hex);
        EXPECT_EQ(plain.name, row.name);
        EXPECT_FALSE(plain.event);
        EXPECT_EQ(plain.opcode, fromHex(row.hex)[0]);
        EXPECT_EQ(hexBytes(plain.bytes), row.hex);
        // The streamed text is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(plain.problems.empty()) << plain.problems.front();
        // The sweep rows leave out rate and width, which would appear with a clock, so they are
        // compared without one. Only the setFreq rows name a MHz field and need the full
        // description.
        const std::string expected = row.fields;
        // Physical values that need the clock appear only with it.
        if (expected.find("MHz") == std::string::npos)
            EXPECT_EQ(withoutClockFields(plain), expected);
        else
            EXPECT_EQ(fieldsOf(plain), expected);

        // The C1 prefix only marks the command as an event; name and fields must match those of
        // the plain form.
        const DecodedCommand event = decodeHex(std::string("C1 ") + row.hex);
        EXPECT_TRUE(event.event);
        EXPECT_EQ(event.name, row.name);
        EXPECT_EQ(fieldsOf(event), fieldsOf(plain));
    }
}

TEST(SimDecoder, OpcodeMapHasTheDocumentedLengthsAndNothingElse) {
    // Lengths include the opcode byte but not an event prefix. C1 is absent because it is a prefix
    // and has no format of its own.
    const std::map<int, std::size_t> lengths = {
        {0xA0, 2}, {0xA1, 1}, {0xA2, 1},  {0xA3, 2}, {0xA4, 1}, {0xA5, 6}, {0xA6, 2}, {0xA7, 2},
        {0xA8, 2}, {0xA9, 3}, {0xAA, 12}, {0xAB, 1}, {0xAC, 7}, {0xAD, 3}, {0xAE, 9}, {0xAF, 2},
        {0xC0, 1}, {0xC2, 2}, {0xC3, 2},  {0xC4, 2}, {0xC5, 2}, {0xC6, 1}};
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    for (int byte = 0; byte < 256; ++byte) {
        const CommandFormat *format = findFormat(static_cast<std::uint8_t>(byte));
        const auto it = lengths.find(byte);
        if (it == lengths.end()) {
            EXPECT_EQ(format, nullptr) << "byte " << byte;
        } else {
            // This has to be an ASSERT, since the next line dereferences the pointer.
            ASSERT_NE(format, nullptr) << "byte " << byte;
            EXPECT_EQ(format->length, it->second) << "byte " << byte;
        }
    }
}

TEST(SimDecoder, PhysicalValuesOfFrequencySweepAndDac) {
    const auto freq = std::get<FrequencyWord>(decodeHex("A5 00 00 00 00 18").data);
    // The word is stored low byte first: 00 00 00 18 is 0x18000000 = 402653184. Times 1000 MHz
    // over 2^32 that gives 93.75 MHz.
    EXPECT_EQ(freq.word, 402653184u);
    EXPECT_DOUBLE_EQ(ddsFrequencyMHz(freq.word, CLOCK), 93.75);

    // 1 MHz over 1 ms asked for; the step is truncated to 34, so a little under 1 MHz/ms.
    const double twoPow35 = 34359738368.0;
    // One step is clock / 2^32 MHz and one interval unit is 8 / clock microseconds, hence the
    // squared clock and 2^35. The factor 1000 turns microseconds into milliseconds: 34 * 10^9 /
    // 2^35 is about 0.9895 MHz/ms.
    EXPECT_DOUBLE_EQ(*sweepRateMHzPerMs(34, 1, CLOCK), 34 * CLOCK * CLOCK * 1000 / twoPow35);
    EXPECT_NEAR(*sweepRateMHzPerMs(34, 1, CLOCK), 1.0, 0.02);
    // Step +1 every 29 update periods: 1 MHz over 1000 ms asked for.
    EXPECT_NEAR(*sweepRateMHzPerMs(1, 29, CLOCK) * 1000, 1.0, 0.02);
    EXPECT_DOUBLE_EQ(sweepIntervalUs(1, CLOCK), 0.008); // 8 clock cycles at 1000 MHz
    // An interval of zero has no finite rate, so the result is empty instead of a division by
    // zero.
    EXPECT_FALSE(sweepRateMHzPerMs(1, 0, CLOCK).has_value());

    // The scan of 31.25 MHz over 100 ms: step 10, so about 29.1 MHz are covered.
    const Fields scan = describeCommand(decodeHex("AA 01 0A 00 00 00 01 00 64 00 00 00"));
    std::map<std::string, double> values;
    // Integer fields are skipped, because get_if returns null for them. A missing key would read
    // as 0 below and fail the rate check.
    for (const Field &f : scan)
        if (const double *d = std::get_if<double>(&f.value))
            values[f.key] = *d;
    EXPECT_DOUBLE_EQ(values["rateMHzPerMs"], 10 * CLOCK * CLOCK * 1000 / twoPow35);
    EXPECT_DOUBLE_EQ(values["widthMHz"], values["rateMHzPerMs"] * 100);
    // The covered width is about 29.10 MHz, 2.15 below the requested 31.25, because the step is a
    // whole number. The tolerance of 2.5 allows for that.
    EXPECT_NEAR(values["widthMHz"], 31.25, 2.5);

    EXPECT_DOUBLE_EQ(dacVolts(2500), 2.5);
    // A frequency word at another clock scales with it.
    EXPECT_DOUBLE_EQ(ddsFrequencyMHz(402653184u, 500.0), 46.875);
}

TEST(SimDecoder, PfdFlagsTable) {
    struct Flags {
        const char *hex;
        int first, second, third;
    };
    // Bit 1 carries the second flag directly, while bit 3 and bit 0 carry the first and third
    // inverted. So 0x09 means all three are 0, and 0x02 means all three are 1.
    const Flags table[] = {{"A6 09", 0, 0, 0}, {"A6 08", 0, 0, 1}, {"A6 0B", 0, 1, 0},
                           {"A6 0A", 0, 1, 1}, {"A6 01", 1, 0, 0}, {"A6 00", 1, 0, 1},
                           {"A6 03", 1, 1, 0}, {"A6 02", 1, 1, 1}};
    for (const Flags &row : table) {
        SCOPED_TRACE(row.hex);
        const DecodedCommand cmd = decodeHex(row.hex);
        const auto &flags = std::get<PfdFlags>(cmd.data);
        EXPECT_EQ(flags.first, row.first);
        EXPECT_EQ(flags.second, row.second);
        EXPECT_EQ(flags.third, row.third);
        EXPECT_TRUE(cmd.problems.empty());
    }
}

TEST(SimDecoder, EveryChargePumpCombinationDecodesBack) {
    // Contributions as the encoder makes them: setting 1 to bits 7-6, setting 2
    // (halved) to bits 2-0, setting 3 to bits 5-3 with 5..8 flagged in byte 2.
    const std::map<int, int> bits3 = {{0, 0x00}, {1, 0x20}, {2, 0x28}, {3, 0x30}, {4, 0x38},
                                      {5, 0x20}, {6, 0x28}, {7, 0x30}, {8, 0x38}};
    for (int s1 : {0, 20, 40, 60})
        for (int s2 = 0; s2 <= 14; s2 += 2)
            for (const auto &[s3, contribution] : bits3) {
                // Settings 20, 6 and 6 give 0x40 | 0x28 | 0x03 = 0x6B, with range 1.
                const std::uint8_t current =
                    static_cast<std::uint8_t>((s1 / 20) << 6 | contribution | s2 / 2);
                // Settings 1 to 4 share their bit patterns with 5 to 8, so 2 and 6 are both 0x28
                // and only this byte tells them apart.
                const std::uint8_t range = s3 >= 5 ? 1 : 0;
                const std::vector<std::uint8_t> bytes = {0xA9, current, range};
                const DecodedCommand cmd = decodeCommand(bytes);
                const auto &cp = std::get<CpCurrent>(cmd.data);
                ASSERT_EQ(cp.setting1, s1);
                ASSERT_EQ(cp.setting2, s2);
                ASSERT_EQ(cp.setting3, s3) << hexBytes(bytes);
                ASSERT_TRUE(cmd.problems.empty());
            }
    // The documented bytes.
    EXPECT_EQ(fieldsOf(decodeHex("A9 FF 01")), "currentByte=255 rangeByte=1 cp1=60 cp2=14 cp3=8");
    EXPECT_EQ(fieldsOf(decodeHex("A9 FF 00")), "currentByte=255 rangeByte=0 cp1=60 cp2=14 cp3=4");
    // 0xA1 is 10 100 001 in binary: 2 * 20 = 40, pattern 0x20 with range 0 is setting 1, and 1 * 2
    // = 2.
    EXPECT_EQ(fieldsOf(decodeHex("A9 A1 00")), "currentByte=161 rangeByte=0 cp1=40 cp2=2 cp3=1");
}

TEST(SimDecoder, ValuesNoEncoderProducesAreFlagged) {
    const struct {
        const char *hex;
        const char *problem;
    } table[] = {
        {"A0 02", "state 2 is not 0 or 1"},
        {"A3 04", "profile 4 is outside 0 to 3"},
        {"A5 04 00 00 00 18", "profile 4 is outside 0 to 3"},
        {"A6 04", "flags 0x04 has bits set"},
        {"A7 02", "reference 2 is not 0 or 1"},
        {"A8 03", "divider 3 is not 1, 2 or 4"},
        {"A9 08 00", "match no charge-pump setting 3"}, // bits 5-3 = 001
        {"A9 00 01", "match no charge-pump setting 3"}, // setting 3 = 0 never sets byte 2
        {"A9 20 02", "match no charge-pump setting 3"},
        {"AA 02 0A 00 00 00 01 00 64 00 00 00", "constant field 2 is not 1"},
        {"AC 01 00 00 00 00 00", "interval 0"},
        {"AD 00 10", "code 4096 is outside 0 to 4095"},
        {"AE 00 00 01 00 E8 03 D0 07", "interval 0 is outside 1 to 32767"},
        {"AE 0A 00 01 00 D0 07 E8 03", "low code is not below high code"},
        {"AF 04", "switch byte 0x04 has bits set"},
        {"C2 05", "slot 5 is outside 0 to 4"},
        {"C3 FF", "slot 255 is outside 0 to 4"},
        {"C4 02", "flag 2 is not 0 or 1"},
    };
    // All rows have the right length, so they decode and are flagged, not refused. The expected
    // text need only be part of the first problem.
    for (const auto &row : table) {
        SCOPED_TRACE(row.hex);
        const DecodedCommand cmd = decodeHex(row.hex);
        ASSERT_FALSE(cmd.problems.empty());
        EXPECT_NE(cmd.problems.front().find(row.problem), std::string::npos)
            << cmd.problems.front();
    }
    // An undecodable setting 3 is left out rather than guessed.
    const DecodedCommand undecodable = decodeHex("A9 08 00");
    // The reference points into the named command above; a temporary would be gone by the next
    // line.
    const auto &cp = std::get<CpCurrent>(undecodable.data);
    EXPECT_FALSE(cp.setting3.has_value());
}

TEST(SimDecoder, DecodeCommandRefusesAnythingButOneWholeCommand) {
    // In order: nothing, a prefix alone, a command cut short, two commands, a doubled prefix, an
    // unknown opcode, and an event cut short.
    for (const char *hex : {"", "C1", "A5 00", "A2 A2", "C1 C1 A2", "12", "C1 A0"})
        EXPECT_THROW(decodeHex(hex), std::invalid_argument) << hex;
}

TEST(SimDecoder, HexIsUpperCasePairsSeparatedBySpaces) {
    // Input may be lower case and unspaced, since fromHex skips characters that are not hex
    // digits; output has one fixed form, which the tests compare as text.
    EXPECT_EQ(hexBytes(fromHex("c1a5000000001b")), "C1 A5 00 00 00 00 1B");
    EXPECT_EQ(hexBytes({}), "");
}
