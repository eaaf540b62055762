// The table of encoders that the tool, the fuzzer and the benchmarks walk:
// every entry names its encoder's real command, checked against the stream
// decoder's own reading of the protocol.
#include "app/core/decode/decoder.h"
#include "devicelib/encoder_table.h"
#include "encoder_cases.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

// Test names and their parameter show the encoder's name, the same in every run.
namespace encoders {
void PrintTo(const Entry *entry, std::ostream *out) {
    *out << entry->name;
}
} // namespace encoders

namespace {

using encoders::Entry;

std::vector<const Entry *> allEntries() {
    std::vector<const Entry *> entries;
    for (const Entry &entry : encoders::table())
        entries.push_back(&entry);
    return entries;
}

std::string withCase(std::string text, int (*change)(int)) {
    std::ranges::transform(text, text.begin(),
                           [change](unsigned char c) { return static_cast<char>(change(c)); });
    return text;
}

class EncoderTableEntry : public ::testing::TestWithParam<const Entry *> {
  protected:
    void SetUp() override {
        encoder_cases::clearLibErrors();
        ddsClock = encoders::kExampleClockMHz;
    }
    void TearDown() override { ddsClock = 0.0; }
};

TEST_P(EncoderTableEntry, ExampleGivesTheEntrysCommand) {
    const Entry &entry = *GetParam();
    int length = -7;
    const CmdBuffer buffer = encoders::callExample(entry, &length);
    EXPECT_TRUE(encoder_cases::recordedMessages().empty());
    ASSERT_EQ(length, entry.length);
    if (entry.length == 0) {
        EXPECT_EQ(buffer, nullptr); // the command with no encoding
        return;
    }
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], entry.opcode);
}

// The decoder knows the protocol from its own formats, never from the
// encoders: it must read the example as one whole command of the same name.
TEST_P(EncoderTableEntry, DecoderReadsTheExampleAsTheSameCommand) {
    const Entry &entry = *GetParam();
    int length = 0;
    const CmdBuffer buffer = encoders::callExample(entry, &length);
    const std::span<const std::uint8_t> bytes(buffer.get(), static_cast<std::size_t>(length));
    const sim::SplitResult split = sim::splitStream(bytes, encoders::kExampleClockMHz);
    ASSERT_FALSE(split.error.has_value()) << split.error->message;
    if (entry.length == 0) {
        EXPECT_TRUE(split.commands.empty());
        return;
    }
    ASSERT_EQ(split.commands.size(), 1u);
    const sim::DecodedCommand &command = split.commands.front();
    EXPECT_EQ(command.name, entry.name);
    EXPECT_EQ(command.opcode, entry.opcode);
    EXPECT_EQ(command.bytes.size(), static_cast<std::size_t>(entry.length));
    EXPECT_TRUE(command.problems.empty()) << command.problems.front();
}

TEST_P(EncoderTableEntry, IsFoundByItsNameInAnyCase) {
    const Entry *entry = GetParam();
    EXPECT_EQ(encoders::find(entry->name), entry);
    EXPECT_EQ(encoders::find(withCase(entry->name, ::toupper)), entry);
    EXPECT_EQ(encoders::find(withCase(entry->name, ::tolower)), entry);
    EXPECT_EQ(encoders::find(std::string("cmd_") + entry->name), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Encoder, EncoderTableEntry, ::testing::ValuesIn(allEntries()),
                         [](const ::testing::TestParamInfo<const Entry *> &info) {
                             return std::string(info.param->name);
                         });

// Every opcode of the protocol has exactly one encoder, and StopDDSScan the
// one entry without a command.
TEST(EncoderTable, CoversTheOpcodeMapOnce) {
    std::multiset<int> opcodes;
    std::set<std::string> names;
    int withoutCommand = 0;
    for (const Entry &entry : encoders::table()) {
        names.insert(withCase(entry.name, ::tolower));
        if (entry.length == 0)
            ++withoutCommand;
        else
            opcodes.insert(entry.opcode);
    }
    std::multiset<int> expected;
    for (int code = 0xA0; code <= 0xAF; ++code)
        expected.insert(code);
    for (int code : {0xC0, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6})
        expected.insert(code);
    EXPECT_EQ(opcodes, expected);
    EXPECT_EQ(withoutCommand, 1);
    EXPECT_EQ(names.size(), encoders::table().size()) << "names differ in more than case";
    EXPECT_EQ(encoders::find(""), nullptr);
    EXPECT_EQ(encoders::find("setFreqq"), nullptr);
}

} // namespace
