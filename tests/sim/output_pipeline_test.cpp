// Connections told through the output pipeline, its lines made on the spot
// or on a worker beside, must read to the byte as one output makes them:
// however the connections' chunks interleave and cut commands in two, with a
// list that fills up and a stream that breaks in the middle of a chunk, and
// whatever the worker still holds when a step line or a flush comes.
#include "tests/sim/mixed_stream.h"
#include "tests/support/temp_folder.h"
#include "tools/orvendel-sim/output_pipeline.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <vector>

using namespace sim;

namespace {

constexpr double CLOCK_MHZ = 1000.0;
constexpr std::size_t HAND_OVER_BYTES = 1; // a batch for every chunk

// One connection, driven as the simulator's connections drive their output.
struct Peer {
    Peer(ListenerLabel l, int c, std::vector<std::uint8_t> s)
        : label(std::move(l)), model(CLOCK_MHZ), splitter(CLOCK_MHZ), conn(c),
          stream(std::move(s)) {}
    ListenerLabel label;
    ControllerModel model;
    StreamSplitter splitter;
    int conn;
    std::vector<std::uint8_t> stream;
    std::size_t at = 0;
    bool done = false;
    std::uint64_t commands = 0;
};

template <class Output> constexpr bool PIPELINE = std::is_same_v<Output, OutputPipeline>;

template <class Output> void close(Output &out, Peer &p, const char *reason) {
    out.closed(p.label, p.conn, CloseInfo{p.at, p.commands, reason});
    p.done = true;
}

template <class Output> void feed(Output &out, Peer &p, std::size_t size) {
    const std::span<const std::uint8_t> chunk =
        std::span(p.stream).subspan(p.at, std::min(size, p.stream.size() - p.at));
    p.at += chunk.size();
    if constexpr (PIPELINE<Output>)
        out.chunk(p.label, p.conn, CLOCK_MHZ, chunk);
    std::vector<DecodedCommand> batch;
    const bool intact = p.splitter.feed(chunk, batch);
    for (const DecodedCommand &cmd : batch) {
        ++p.commands;
        out.command(p.label, p.conn, cmd);
        const ApplyResult result = p.model.apply(cmd);
        for (const ModelNote &note : result.notes)
            out.modelNote(p.label, p.conn, note);
        if (result.deviceChanged)
            out.state(p.label, p.conn, p.model);
        if (result.listFull)
            return close(out, p, "list full");
    }
    if (!intact) {
        out.streamError(p.label, p.conn, *p.splitter.error());
        return close(out, p, "stream error");
    }
    if constexpr (PIPELINE<Output>)
        out.chunkDone();
    if (p.at == p.stream.size())
        close(out, p, "peer closed");
}

// Long enough, a batch a chunk, that every batch the pipeline holds is
// filled again, and that they are all under way while the reader waits.
std::vector<std::uint8_t> longStream() {
    const std::vector<std::uint8_t> piece = mixedStream();
    std::vector<std::uint8_t> all;
    while (all.size() < 300'000)
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

std::vector<std::uint8_t> fullListStream() {
    std::string hex;
    for (std::size_t i = 0; i <= ControllerModel::MAX_EVENTS; ++i)
        hex += "C1 A2 ";
    return fromHex(hex + "C1 A2 C1 A2");
}

std::vector<std::uint8_t> brokenStream() {
    return fromHex(ramLoadHex() + ramLoadHex() + "C1 A5 00 00 00 00 18 FF " + ramLoadHex());
}

// Three connections of two listeners, their chunks taken in turn in sizes
// that cut commands, with flushes and notes between them.
template <class Output> void tell(Output &out) {
    const ListenerLabel first{0, std::nullopt, ""};
    const ListenerLabel laser{1, 3, "Probe \"852\""};
    out.listening(first, "127.0.0.1", 7001, CLOCK_MHZ, false);
    out.listening(laser, "::1", 7002, CLOCK_MHZ, false);
    out.ready(2);
    std::vector<Peer> peers;
    peers.emplace_back(first, 1, longStream());
    peers.emplace_back(laser, 2, fullListStream());
    peers.emplace_back(laser, 3, brokenStream());
    for (Peer &p : peers)
        out.opened(p.label, p.conn, "127.0.0.1:5000" + std::to_string(p.conn));
    static constexpr std::size_t SIZES[] = {4096, 1, 7, 300, 16385, 3, 4096, 4096, 977};
    for (std::size_t turn = 0;; ++turn) {
        bool any = false;
        for (Peer &p : peers) {
            if (p.done)
                continue;
            any = true;
            feed(out, p, SIZES[(turn + static_cast<std::size_t>(p.conn)) % std::size(SIZES)]);
        }
        if (!any)
            break;
        if (turn % 5 == 4)
            out.flush();
        if (turn % 11 == 10)
            out.note("turn " + std::to_string(turn));
    }
    out.stopped("after 3 connection(s)");
    out.flush();
    if constexpr (PIPELINE<Output>)
        out.drain(); // the worker reads the peers' labels until then
}

std::string reference(OutputMode mode) {
    std::string all;
    SimOutput out(mode, [&all](const std::string &line) { all += line + '\n'; });
    tell(out);
    return all;
}

// Standard output goes to `fd` (taken over) while this lives, and back after.
class StdoutTo {
  public:
    explicit StdoutTo(int fd) : saved_(::dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
    ~StdoutTo() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    StdoutTo(const StdoutTo &) = delete;
    StdoutTo &operator=(const StdoutTo &) = delete;

  private:
    int saved_;
};

// What the pipeline writes to standard output, here a pipe whose reader
// starts late: the worker waits in its writes, and the connections' thread
// finds every batch under way and waits for the worker in turn.
std::string throughPipeline(OutputMode mode, OutputPipeline::Lanes lanes) {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    std::string written;
    std::thread reader([&written, in = ends[0]] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        char buffer[65536];
        for (ssize_t n; (n = ::read(in, buffer, sizeof buffer)) > 0;)
            written.append(buffer, static_cast<std::size_t>(n));
        ::close(in);
    });
    {
        const StdoutTo pipe(ends[1]); // once it goes, so does the pipe's last writer
        OutputPipeline out(mode, lanes, HAND_OVER_BYTES);
        tell(out);
    }
    reader.join(); // it has read to the pipe's end
    return written;
}

} // namespace

TEST(OutputPipeline, LinesReadAsOneOutputMakesThemOnTheSpot) {
    for (const OutputMode mode : {OutputMode::Human, OutputMode::JsonLines}) {
        SCOPED_TRACE(mode == OutputMode::Human ? "human" : "jsonl");
        const std::string expected = reference(mode);
        ASSERT_GT(expected.size(), 10'000'000u);
        ASSERT_NE(expected.find("list"), std::string::npos);
        for (const OutputPipeline::Lanes lanes :
             {OutputPipeline::Lanes::One, OutputPipeline::Lanes::Two}) {
            SCOPED_TRACE(lanes == OutputPipeline::Lanes::One ? "one lane" : "two lanes");
            const std::string written = throughPipeline(mode, lanes);
            ASSERT_EQ(written.size(), expected.size());
            ASSERT_TRUE(written == expected);
        }
    }
}

// Once drain() returns, every line told is in the file, in order: the
// simulator's server waits so before its listeners' labels go.
TEST(OutputPipeline, DrainReturnsOnceEveryLineToldIsWritten) {
    testsupport::TempFolder folder;
    ASSERT_TRUE(folder.valid());
    const std::string path = folder.file("stdout.txt");
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    std::string seen;
    {
        const StdoutTo toFile(file);
        OutputPipeline out(OutputMode::Human, OutputPipeline::Lanes::Two);
        Peer p(ListenerLabel{0, std::nullopt, ""}, 1, mixedStream());
        out.opened(p.label, 1, "127.0.0.1:50001");
        feed(out, p, 16384);
        out.note("between");
        out.drain();
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        seen = text.str();
    }
    EXPECT_TRUE(seen.starts_with("[listener 0] conn 1 open from 127.0.0.1:50001\n")) << seen;
    EXPECT_NE(seen.find(" clearEvents"), std::string::npos);
    EXPECT_TRUE(seen.ends_with("\nnote: between\n"));
}
