// The bare programs of the measurement table, and the driver's streams,
// against real loopback peers and the real simulator.
#include "bench/ram_load_lists.h"
#include "bench/table/loopback.h"
#include "bench/table/process.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/run_program.h"

#include <future>
#include <gtest/gtest.h>
#include <string>

namespace {

using testsupport::builtProgram;
using testsupport::runProgram;

constexpr double kLimitSeconds = 30; // generous: a loaded machine must not fail a test
constexpr std::size_t kOutputLimit = 256 * 1024 * 1024;

std::string program(const char *name) {
    return builtProgram(QString::fromLatin1(name)).toStdString();
}

TEST(BenchLoadClient, DeliversTheBytesEndsTheStreamAndWaitsForTheClose) {
    testsupport::LoopbackPeer peer; // reads to the end of the stream, then closes
    const QByteArray bytes = QByteArray::fromHex("C0C1A1C1A001C401");
    const testsupport::ProgramRun run = runProgram(
        builtProgram("bench-load-client"),
        {"127.0.0.1", QString::number(peer.port()), QString::fromLatin1(bytes.toHex().toUpper())});

    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(peer.waitForClosed(0));
    const std::vector<testsupport::PeerConnection> seen = peer.connections();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].received, bytes);
    EXPECT_TRUE(seen[0].endOfStream);
}

struct RefusedCase {
    const char *name;
    QStringList args; // "PORT" stands for a port where nothing listens
    int exitCode;
};

// Shown in the case's test name: stable from run to run.
void PrintTo(const RefusedCase &c, std::ostream *os) {
    *os << c.name;
}

class BenchLoadClientRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(BenchLoadClientRefuses, WithItsExitStatus) {
    QStringList args = GetParam().args;
    const testsupport::RefusingLoopbackPort refusing;
    args.replaceInStrings("PORT", QString::number(refusing.port()));
    EXPECT_EQ(runProgram(builtProgram("bench-load-client"), args).exitCode, GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BenchLoadClientRefuses,
    testing::Values(RefusedCase{"OddHex", {"127.0.0.1", "PORT", "C0C"}, 2},
                    RefusedCase{"NotHex", {"127.0.0.1", "PORT", "C0ZZ"}, 2},
                    RefusedCase{"NoBytesArgument", {"127.0.0.1", "PORT"}, 2},
                    RefusedCase{"HostNotAnAddress", {"localhost", "PORT", "C0"}, 2},
                    RefusedCase{"NothingListens", {"127.0.0.1", "PORT", "C0"}, 3}),
    [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

TEST(BenchLoopbackSink, ReadsAWholeStreamThenClosesAndEnds) {
    const std::uint16_t port = bench::freeLoopbackPort();
    bench::Launch launch;
    launch.argv = {program("bench-loopback-sink"), std::to_string(port)};
    launch.environment = bench::environmentWith({});
    bench::Child sink(launch);
    UniqueFd fd = bench::connectWhenListening(port, bench::deadlineIn(kLimitSeconds));
    const std::vector<std::uint8_t> piece = bench::loadStream(64 * 1024);

    const bench::StreamRun run = bench::streamToClose(
        fd.get(), piece, 4 * piece.size(), kLimitSeconds, bench::deadlineIn(kLimitSeconds));

    EXPECT_EQ(run.bytes, 4 * piece.size());
    EXPECT_FALSE(run.cutShort);
    const std::optional<bench::Finished> end = sink.wait(bench::deadlineIn(kLimitSeconds));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
}

TEST(BenchLoopbackSink, ServesTheConnectionsItIsToldOneAfterAnother) {
    const std::uint16_t port = bench::freeLoopbackPort();
    bench::Launch launch;
    launch.argv = {program("bench-loopback-sink"), std::to_string(port), "3"};
    launch.environment = bench::environmentWith({});
    bench::Child sink(launch);
    const std::vector<std::vector<std::uint8_t>> actions = bench::variedActions(2, 1);

    bench::actionsToClose(port, actions, 3, 2, bench::deadlineIn(kLimitSeconds));

    const std::optional<bench::Finished> end = sink.wait(bench::deadlineIn(kLimitSeconds));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
}

// The varied figures are only worth their numbers when every action is a
// whole conversation the simulator takes without an error, and when they
// hold what they claim: both list modes and the one-command actions.
TEST(BenchVariedActions, EachIsAWholeConversationOfTheKindsClaimed) {
    constexpr std::size_t kCount = 200;
    const std::vector<std::vector<std::uint8_t>> actions = bench::variedActions(kCount, 7);
    EXPECT_EQ(actions, bench::variedActions(kCount, 7));
    EXPECT_NE(actions, bench::variedActions(kCount, 8));
    const std::uint16_t port = bench::freeLoopbackPort();
    bench::Launch launch;
    launch.argv = {program("orvendel-sim"),
                   "--listen",
                   "127.0.0.1:" + std::to_string(port),
                   "--dds-clock",
                   "1000",
                   "--jsonl",
                   "--exit-after-connections",
                   std::to_string(kCount)};
    launch.environment = bench::environmentWith({});
    launch.out = bench::Stream::Pipe;
    bench::Child sim(launch);
    std::future<std::string> out = std::async(std::launch::async, [&sim] {
        return sim.readAll(bench::deadlineIn(kLimitSeconds), kOutputLimit);
    });

    bench::actionsToClose(port, actions, kCount, 3, bench::deadlineIn(kLimitSeconds));
    const std::string lines = out.get();

    std::size_t closes = 0;
    for (std::size_t at = 0;
         (at = lines.find("\"reason\":\"peer closed\"", at)) != std::string::npos; ++at)
        ++closes;
    EXPECT_EQ(closes, kCount);
    EXPECT_EQ(lines.find("\"kind\":\"error\""), std::string::npos);
    for (const char *name : {"\"setFreq\"", "\"ScanDDS\"", "\"setPFD_Div\"", "\"ddsReset\"",
                             "\"setAutoConfig\"", "\"exctAutoConfig\""})
        EXPECT_NE(lines.find(std::string("\"name\":") + name), std::string::npos) << name;
    const std::optional<bench::Finished> end = sim.wait(bench::deadlineIn(kLimitSeconds));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
}

// The throughput figure is only worth its number when the simulator decodes
// every byte of the stream as whole RAM-load lists, in both output forms.
struct OutputForm {
    const char *name;
    QStringList extra;
    const char *closeLine; // %llu: the byte count
};

// Shown in the case's test name: stable from run to run.
void PrintTo(const OutputForm &c, std::ostream *os) {
    *os << c.name;
}

class BenchSimulatorStream : public testing::TestWithParam<OutputForm> {};

TEST_P(BenchSimulatorStream, DecodesEveryByteOfTheLoadStream) {
    const std::uint16_t port = bench::freeLoopbackPort();
    bench::Launch launch;
    launch.argv = {program("orvendel-sim"),
                   "--listen",
                   "127.0.0.1:" + std::to_string(port),
                   "--dds-clock",
                   "1000",
                   "--exit-after-connections",
                   "1"};
    for (const QString &e : GetParam().extra)
        launch.argv.push_back(e.toStdString());
    launch.environment = bench::environmentWith({});
    launch.out = bench::Stream::Pipe;
    bench::Child sim(launch);
    UniqueFd fd = bench::connectWhenListening(port, bench::deadlineIn(kLimitSeconds));
    const std::vector<std::uint8_t> piece = bench::loadStream(16 * 1024);

    // The simulator's lines are read as they come, or a full pipe would stop it.
    std::future<std::string> out = std::async(std::launch::async, [&sim] {
        return sim.readAll(bench::deadlineIn(kLimitSeconds), kOutputLimit);
    });
    const bench::StreamRun run = bench::streamToClose(
        fd.get(), piece, 2 * piece.size(), kLimitSeconds, bench::deadlineIn(kLimitSeconds));
    const std::string lines = out.get();

    char closeLine[128];
    std::snprintf(closeLine, sizeof closeLine, GetParam().closeLine,
                  static_cast<unsigned long long>(run.bytes));
    EXPECT_NE(lines.find(closeLine), std::string::npos) << closeLine;
    const std::optional<bench::Finished> end = sim.wait(bench::deadlineIn(kLimitSeconds));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, BenchSimulatorStream,
    testing::Values(OutputForm{"Human", {}, "closed (peer closed): %llu bytes,"},
                    OutputForm{"JsonLines", {"--jsonl"}, "\"bytes\":%llu,"}),
    [](const testing::TestParamInfo<OutputForm> &info) { return std::string(info.param.name); });

TEST(BenchBarePanel, ReportsItsFirstFrameOffscreenAndEnds) {
    bench::Launch launch;
    launch.argv = {program("bench-bare-panel")};
    launch.environment = bench::environmentWith({"ORVENDEL_FIRST_FRAME_PROBE=1"});
    launch.out = bench::Stream::Pipe;
    launch.err = bench::Stream::Null;
    bench::Child panel(launch);

    EXPECT_EQ(panel.readLine(bench::deadlineIn(kLimitSeconds)),
              std::optional<std::string>("first frame"));
    const std::optional<bench::Finished> end = panel.wait(bench::deadlineIn(kLimitSeconds));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
}

} // namespace
