// A long mixed stream, run through the splitter, the model and the output the
// way a connection runs it, must read byte for byte the same however it is
// cut into chunks, and whether each line is made afresh or taken from what the
// output kept of earlier lines (command lines, JSON key orders).
#include "tests/sim/hex.h"
#include "tests/sim/mixed_stream.h"
#include "tools/orvendel-sim/controller_model.h"
#include "tools/orvendel-sim/offset_digits.h"
#include "tools/orvendel-sim/sim_output.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

using namespace sim;

namespace {

constexpr double CLOCK_MHZ = 1000.0;

using LineSink = std::vector<std::string>;

// Runs `commands` as a connection does, through `out` for each line when set,
// else through an output made afresh for each line.
void runCommands(std::vector<DecodedCommand> &commands, ControllerModel &model, OutputMode mode,
                 SimOutput *out, LineSink &lines) {
    const ListenerLabel label{0, 1, "Probe \"852\""};
    constexpr int CONN = 2;
    const SimOutput::Writer writer = [&lines](const std::string &line) { lines.push_back(line); };
    const auto through = [&](auto &&write) {
        if (out)
            return write(*out);
        SimOutput fresh(mode, writer);
        write(fresh);
    };
    for (const DecodedCommand &cmd : commands) {
        through([&](SimOutput &o) { o.command(label, CONN, cmd); });
        const ApplyResult result = model.apply(cmd);
        for (const ModelNote &note : result.notes)
            through([&](SimOutput &o) { o.modelNote(label, CONN, note); });
        if (result.deviceChanged)
            through([&](SimOutput &o) { o.state(label, CONN, model); });
    }
}

// Every line of the stream fed in chunks of `chunk` bytes (0: all at once).
LineSink linesOf(std::span<const std::uint8_t> stream, std::size_t chunk, OutputMode mode,
                 bool afresh) {
    LineSink lines;
    SimOutput kept(mode, [&lines](const std::string &line) { lines.push_back(line); });
    ControllerModel model(CLOCK_MHZ);
    StreamSplitter splitter(CLOCK_MHZ);
    const std::size_t step = chunk == 0 ? stream.size() : chunk;
    std::vector<DecodedCommand> batch;
    for (std::size_t at = 0; at < stream.size(); at += step) {
        batch.clear();
        EXPECT_TRUE(splitter.feed(stream.subspan(at, std::min(step, stream.size() - at)), batch));
        runCommands(batch, model, mode, afresh ? nullptr : &kept, lines);
    }
    EXPECT_TRUE(splitter.finish());
    return lines;
}

} // namespace

TEST(SimOutputStream, LinesAreTheSameHoweverTheStreamComesAndWhateverWasKept) {
    const std::vector<std::uint8_t> stream = mixedStream();
    for (const OutputMode mode : {OutputMode::Human, OutputMode::JsonLines}) {
        SCOPED_TRACE(mode == OutputMode::Human ? "human" : "jsonl");
        const LineSink reference = linesOf(stream, 0, mode, true);
        ASSERT_GT(reference.size(), 1000u);
        for (const std::size_t chunk :
             {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
            SCOPED_TRACE(chunk);
            const LineSink lines = linesOf(stream, chunk, mode, false);
            ASSERT_EQ(lines.size(), reference.size());
            for (std::size_t i = 0; i < lines.size(); ++i)
                ASSERT_EQ(lines[i], reference[i]) << "line " << i;
        }
    }
}

// Every JSON line is what Qt's compact writer makes of it: keys sorted, the
// same escapes and numbers.
TEST(SimOutputStream, JsonLinesAreQtsCompactJson) {
    const std::vector<std::uint8_t> stream = mixedStream();
    const LineSink lines = linesOf(stream, 4096, OutputMode::JsonLines, false);
    ASSERT_GT(lines.size(), 1000u);
    for (const std::string &line : lines) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
        ASSERT_EQ(doc.toJson(QJsonDocument::Compact).toStdString(), line);
    }
}

// The offset text kept from line to line reads as the number does, across
// carries, new digits, steps back and long jumps.
TEST(SimOutputStream, OffsetDigitsReadAsTheNumber) {
    const std::vector<std::uint64_t> offsets = {0,
                                                1,
                                                9,
                                                10,
                                                13,
                                                99,
                                                100,
                                                998,
                                                1001,
                                                999,
                                                9999,
                                                10000,
                                                5,
                                                4000,
                                                4999,
                                                5000,
                                                0,
                                                18446744073709551610ull,
                                                18446744073709551615ull,
                                                123456789,
                                                123457788,
                                                123458789};
    OffsetDigits digits;
    for (const std::uint64_t offset : offsets)
        EXPECT_EQ(digits.text(offset), std::to_string(offset));
}

// A kept state or model line is used again only for the listener, the
// connection and every model value it was made from: listeners that differ in
// one thing alone, their lines interleaved, read as lines made afresh.
TEST(SimOutputStream, KeptLinesFollowTheirListenerConnectionAndValues) {
    StreamSplitter splitter(CLOCK_MHZ);
    std::vector<DecodedCommand> commands;
    ASSERT_TRUE(splitter.feed(mixedStream(), commands));
    // Each differs from the first in one thing: connection, name, listener, clock.
    const std::vector<ListenerLabel> labels = {
        {0, 1, "Probe"}, {0, 1, "Probe"}, {0, 1, "Probe "}, {2, std::nullopt, ""}, {0, 1, "Probe"}};
    const std::vector<int> conns = {2, 3, 2, 2, 2};
    const std::vector<double> clocks = {CLOCK_MHZ, CLOCK_MHZ, CLOCK_MHZ, CLOCK_MHZ, CLOCK_MHZ / 2};
    for (const OutputMode mode : {OutputMode::Human, OutputMode::JsonLines}) {
        SCOPED_TRACE(mode == OutputMode::Human ? "human" : "jsonl");
        LineSink lines;
        LineSink reference;
        SimOutput kept(mode, [&lines](const std::string &line) { lines.push_back(line); });
        const auto both = [&](auto &&write) {
            write(kept);
            SimOutput fresh(mode, [&reference](const std::string &l) { reference.push_back(l); });
            write(fresh);
        };
        std::vector<ControllerModel> models(clocks.begin(), clocks.end());
        for (const DecodedCommand &cmd : commands) {
            for (std::size_t s = 0; s < models.size(); ++s) {
                const ApplyResult result = models[s].apply(cmd);
                for (const ModelNote &note : result.notes)
                    both([&](SimOutput &o) { o.modelNote(labels[s], conns[s], note); });
                if (result.deviceChanged)
                    both([&](SimOutput &o) { o.state(labels[s], conns[s], models[s]); });
            }
        }
        ASSERT_GT(lines.size(), 1000u);
        ASSERT_EQ(lines.size(), reference.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            ASSERT_EQ(lines[i], reference[i]) << "line " << i;
    }
}

// A state line kept for one setting shows the new value, and the new counts,
// once the setting changes, and the old setting again once it changes back.
TEST(SimOutputStream, AKeptStateLineShowsAChangedValue) {
    ControllerModel model(CLOCK_MHZ);
    const ListenerLabel label{0, std::nullopt, ""};
    LineSink lines;
    SimOutput out(OutputMode::Human, [&lines](const std::string &line) { lines.push_back(line); });
    for (const char *hex : {"AD 10 00", "AD 10 00", "AD 20 00", "C1 A2", "A2", "AD 10 00"}) {
        model.apply(decodeCommand(fromHex(hex), CLOCK_MHZ, 0));
        out.state(label, 1, model);
    }
    ASSERT_EQ(lines.size(), 6u);
    const auto shows = [&](std::size_t i, const std::string &text) {
        EXPECT_NE(lines[i].find(text), std::string::npos) << lines[i] << " lacks " << text;
    };
    shows(0, "dacCode=16 ");
    EXPECT_EQ(lines[1], lines[0]);
    shows(2, "dacCode=32 ");
    shows(3, "events=1 ");
    shows(3, "dacCode=32 ");
    shows(4, "frequencyUpdates=1");
    shows(5, "events=1 ");
    shows(5, "dacCode=16 ");
    shows(5, "frequencyUpdates=1");
    EXPECT_EQ(lines[0].substr(lines[0].size() - 19), " frequencyUpdates=0");
}
