// The simulator over loopback, its lines going to /dev/null, human and JSON
// Lines, against a bare server that reads and discards, on three workloads:
// 50 MB of the same two RAM-load lists in one stream (the best case of the
// simulator's kept lines), 50 MB of varied actions in one stream (RAM loads
// of random settings and one-command actions), and the varied actions one
// connection each, as the controllers are used.
//
// With two CPUs or more, the driver, which sends, runs on the first and the
// server on the others. Sending over loopback costs the sender's CPU about
// half of what the simulator spends on the stream: sharing one CPU, as the
// scheduler lets them in some runs and not others, measures the two together
// at about two thirds of the simulator's own rate. The simulator makes its
// lines on a second thread when it has a second CPU, as it has on any
// machine it serves a lab from.
#include "bench/ram_load_lists.h"
#include "bench/table/cpus.h"
#include "bench/table/figures.h"
#include "bench/table/loopback.h"
#include "bench/table/runs.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace bench {

namespace {

constexpr std::uint64_t kStreamBytes = 50'000'000;
constexpr std::size_t kPieceBytes = 64 * 1024; // whole lists, one write's worth
constexpr std::size_t kVariedActions = 20'000; // far more than the simulator keeps lines of
constexpr unsigned kVariedSeed = 21;
constexpr std::size_t kConnections = 10'000;     // actions of a connection-per-action run
constexpr std::size_t kCheckConnections = 500;   // the same in a check
constexpr double kConnectionsLimitSeconds = 120; // 10,000 actions at 100 per second
// Conversations at once: with one, the figure is the loopback round trip of
// a connection as much as the simulator's work (the bare sink manages about
// 2,300 a second on a loaded 2-core machine).
constexpr int kClients = 4;
constexpr int kRounds = 3; // median of three
constexpr double kStartLimitSeconds = 10;
constexpr double kDrainLimitSeconds = 60; // after the budget, for what is still queued
constexpr double kTargetBytesPerSecond = 50e6;
constexpr double kTargetActionsPerSecond = 5000;

// What one run measures: bytes per second of a stream, or actions per second.
struct Workload {
    std::string title;
    std::vector<std::string> simulatorOptions; // beyond the port and the clock
    std::vector<std::string> sinkOptions;      // beyond the port
    // Drives the server at the port; the rate, and whether the budget cut it short.
    std::function<std::pair<double, bool>(std::uint16_t)> drive;
    std::function<std::string(double)> format;
    const char *target;
    double targetRate;
};

struct Side {
    std::string label;
    std::vector<double> rates;
    bool cutShort = false;
};

double runOnce(const Launch &launch, std::uint16_t port, const Workload &w, Side &side) {
    const std::vector<int> cpus = allowedCpus();
    const bool apart = cpus.size() > 1;
    std::optional<Child> child;
    {
        const OnCpus server(apart ? std::vector<int>(cpus.begin() + 1, cpus.end()) : cpus);
        child.emplace(launch);
    }
    const OnCpus driver(apart ? std::vector<int>{cpus.front()} : cpus);
    const auto [rate, cutShort] = w.drive(port);
    const std::optional<Finished> f = child->wait(deadlineIn(kStartLimitSeconds));
    if (!f || f->status != 0)
        throw std::runtime_error(programName(launch) + " did not end cleanly after the " + w.title);
    side.cutShort = side.cutShort || cutShort;
    return rate;
}

Workload streamOf(std::string title, std::vector<std::uint8_t> piece, const Context &c) {
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(piece));
    return {std::move(title),
            {"--exit-after-connections", "1"},
            {},
            [shared, &c](std::uint16_t port) {
                UniqueFd fd = connectWhenListening(port, deadlineIn(kStartLimitSeconds));
                const StreamRun run =
                    streamToClose(fd.get(), *shared, kStreamBytes, c.simBudgetSeconds,
                                  deadlineIn(c.simBudgetSeconds + kDrainLimitSeconds));
                return std::pair{static_cast<double>(run.bytes) / run.seconds, run.cutShort};
            },
            formatRate,
            "≥ 50 MB/s",
            kTargetBytesPerSecond};
}

std::vector<std::uint8_t> joined(const std::vector<std::vector<std::uint8_t>> &actions) {
    std::vector<std::uint8_t> all;
    for (const auto &a : actions)
        all.insert(all.end(), a.begin(), a.end());
    return all;
}

Workload connectionsOf(std::vector<std::vector<std::uint8_t>> actions, const Context &c) {
    const std::size_t count = c.checkOnly ? kCheckConnections : kConnections;
    auto shared =
        std::make_shared<const std::vector<std::vector<std::uint8_t>>>(std::move(actions));
    return {"varied actions, one connection each (" + std::to_string(count) + ", " +
                std::to_string(kClients) + " at once)",
            {"--exit-after-connections", std::to_string(count)},
            {std::to_string(count)},
            [shared, count](std::uint16_t port) {
                const double seconds = actionsToClose(port, *shared, count, kClients,
                                                      deadlineIn(kConnectionsLimitSeconds));
                return std::pair{static_cast<double>(count) / seconds, false};
            },
            [](double perSecond) { return std::to_string(static_cast<long>(perSecond)) + "/s"; },
            "≥ 5000/s",
            kTargetActionsPerSecond};
}

void measure(const Context &c, const Workload &w, Figure &figure) {
    Side sink{"loopback sink", {}}, human{"human", {}}, jsonl{"JSON Lines", {}};
    for (int round = 0; round < (c.checkOnly ? 1 : kRounds); ++round) {
        // A fresh port per run: each program ends after its connections.
        for (Side *side : {&sink, &human, &jsonl}) {
            // A run that needed the whole budget is not repeated: its rate is
            // clear, and three of them would hold the table up for minutes.
            if (side->cutShort)
                continue;
            const std::uint16_t port = freeLoopbackPort();
            Launch launch;
            if (side == &sink) {
                launch.argv = {c.program("bench-loopback-sink"), std::to_string(port)};
                launch.argv.insert(launch.argv.end(), w.sinkOptions.begin(), w.sinkOptions.end());
                launch.environment = c.environment;
            } else {
                launch = simulatorLaunch(c, port, w.simulatorOptions);
                if (side == &jsonl)
                    launch.argv.push_back("--jsonl");
            }
            side->rates.push_back(runOnce(launch, port, w, *side));
        }
    }
    const double bare = median(sink.rates);
    for (const Side *side : {&human, &jsonl}) {
        const double ours = median(side->rates);
        figure.rows.push_back({"simulator, " + w.title + " over loopback, " + side->label +
                                   " to /dev/null (median of " +
                                   std::to_string(side->rates.size()) + ")",
                               w.format(ours), w.format(bare), formatRatio(ours / bare), w.target,
                               ours >= w.targetRate ? Verdict::Pass : Verdict::Fail});
        if (side->cutShort)
            figure.notes.push_back("simulator, " + w.title + ", " + side->label + ": the " +
                                   std::to_string(static_cast<int>(c.simBudgetSeconds)) +
                                   " s budget ended the stream early");
    }
}

} // namespace

Figure simulatorFigure(const Context &c) {
    std::vector<std::vector<std::uint8_t>> varied = variedActions(kVariedActions, kVariedSeed);
    const std::vector<Workload> workloads{
        streamOf("50 MB of two RAM-load lists repeated", loadStream(kPieceBytes), c),
        streamOf("50 MB of varied actions", joined(varied), c),
        connectionsOf(std::move(varied), c),
    };
    Figure figure;
    for (const Workload &w : workloads)
        measure(c, w, figure);
    return figure;
}

} // namespace bench
