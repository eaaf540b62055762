// The simulator decoding 50 MB of RAM-load lists from one loopback
// connection, its lines going to /dev/null, human and JSON Lines, against a
// bare server that reads and discards.
//
// With two CPUs or more, the server runs on one and the driver, which sends,
// on another. Sending over loopback costs the sender's CPU about half of
// what the simulator spends on the stream: sharing one CPU, as the scheduler
// lets them in some runs and not others, measures the two together at about
// two thirds of the simulator's own rate.
#include "bench/ram_load_lists.h"
#include "bench/table/cpus.h"
#include "bench/table/figures.h"
#include "bench/table/loopback.h"
#include "bench/table/runs.h"

#include <optional>
#include <stdexcept>

namespace bench {

namespace {

constexpr std::uint64_t kStreamBytes = 50'000'000;
constexpr std::size_t kPieceBytes = 64 * 1024; // whole lists, one write's worth
constexpr int kRounds = 3;                     // median of three
constexpr double kStartLimitSeconds = 10;
constexpr double kDrainLimitSeconds = 60; // after the budget, for what is still queued
constexpr double kTargetBytesPerSecond = 50e6;

struct Side {
    std::string label;
    Launch launch;
    std::vector<double> rates;
    std::uint64_t shortest = kStreamBytes; // bytes of the shortest run
    bool cutShort = false;
};

void runOnce(const Context &c, Side &side, std::uint16_t port,
             std::span<const std::uint8_t> piece) {
    const std::vector<int> cpus = allowedCpus();
    const bool apart = cpus.size() > 1;
    std::optional<Child> child;
    {
        const OnCpus server(apart ? std::vector<int>{cpus.back()} : cpus);
        child.emplace(side.launch);
    }
    const OnCpus driver(apart ? std::vector<int>{cpus.front()} : cpus);
    UniqueFd fd = connectWhenListening(port, deadlineIn(kStartLimitSeconds));
    const StreamRun run = streamToClose(fd.get(), piece, kStreamBytes, c.simBudgetSeconds,
                                        deadlineIn(c.simBudgetSeconds + kDrainLimitSeconds));
    fd.reset();
    const std::optional<Finished> f = child->wait(deadlineIn(kStartLimitSeconds));
    if (!f || f->status != 0)
        throw std::runtime_error(programName(side.launch) +
                                 " did not end cleanly after the stream");
    side.rates.push_back(static_cast<double>(run.bytes) / run.seconds);
    side.shortest = std::min(side.shortest, run.bytes);
    side.cutShort = side.cutShort || run.cutShort;
}

Launch sinkLaunch(const Context &c, std::uint16_t port) {
    Launch launch;
    launch.argv = {c.program("bench-loopback-sink"), std::to_string(port)};
    launch.environment = c.environment;
    return launch;
}

} // namespace

Figure simulatorFigure(const Context &c) {
    const std::vector<std::uint8_t> piece = loadStream(kPieceBytes);
    Side sink{"loopback sink", {}, {}};
    Side human{"human", {}, {}};
    Side jsonl{"JSON Lines", {}, {}};
    for (int round = 0; round < kRounds; ++round) {
        // A fresh port per run: each program ends after its one connection.
        for (Side *side : {&sink, &human, &jsonl}) {
            // A run that needed the whole budget is not repeated: its rate is
            // clear, and three of them would hold the table up for minutes.
            if (side->cutShort)
                continue;
            const std::uint16_t port = freeLoopbackPort();
            if (side == &sink)
                side->launch = sinkLaunch(c, port);
            else
                side->launch = simulatorLaunch(c, port, {"--exit-after-connections", "1"});
            if (side == &jsonl)
                side->launch.argv.push_back("--jsonl");
            runOnce(c, *side, port, piece);
        }
    }

    const double bare = median(sink.rates);
    Figure figure;
    for (const Side *side : {&human, &jsonl}) {
        const double ours = median(side->rates);
        figure.rows.push_back(
            {"simulator, 50 MB of RAM-load lists over loopback, " + side->label +
                 " to /dev/null (median of " + std::to_string(side->rates.size()) + ")",
             formatRate(ours), formatRate(bare), formatRatio(ours / bare), "≥ 50 MB/s",
             ours >= kTargetBytesPerSecond ? Verdict::Pass : Verdict::Fail});
        if (side->cutShort)
            figure.notes.push_back("simulator, " + side->label + ": the " +
                                   std::to_string(static_cast<int>(c.simBudgetSeconds)) +
                                   " s budget ended the stream at " +
                                   formatMegabytes(static_cast<double>(side->shortest)));
    }
    return figure;
}

} // namespace bench
