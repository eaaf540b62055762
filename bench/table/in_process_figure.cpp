// The in-process figures, from the Google Benchmark program: each of ours
// beside its bare baseline, medians of repeated runs, in one run of it.
#include "bench/table/figures.h"
#include "bench/table/runs.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace bench {

namespace {

constexpr double kRunLimitSeconds = 300;
constexpr std::size_t kReportLimit = 1 << 20; // JSON report of a handful of benchmarks
constexpr double kDecoderTarget = 300e6;      // bytes per second
constexpr double kBuildTarget = 1e-6;         // seconds per list

constexpr char kDecoder[] = "BM_StreamSplitter";
constexpr char kDecoderBaseline[] = "BM_StreamBaselineSum";
constexpr char kBuild[] = "BM_BuildEventListConstFreq";
constexpr char kBareBuild[] = "BM_BareEventListConstFreq";

// CPU time rather than wall time: on a machine shared with other work the
// wall time of a microsecond-long loop measures the scheduler. Google
// Benchmark rates bytes by CPU time too.
struct Median {
    double seconds = 0;        // CPU time per iteration
    double bytesPerSecond = 0; // when the benchmark counts bytes
};

double toSeconds(double value, const std::string &unit) {
    if (unit == "ns")
        return value * 1e-9;
    if (unit == "us")
        return value * 1e-6;
    if (unit == "ms")
        return value * 1e-3;
    return value;
}

Median medianOf(const nlohmann::json &report, const std::string &name) {
    for (const nlohmann::json &b : report.at("benchmarks")) {
        if (b.value("run_name", "") != name || b.value("aggregate_name", "") != "median")
            continue;
        if (b.contains("error_occurred") && b["error_occurred"].get<bool>())
            throw std::runtime_error(name + ": " + b.value("error_message", "failed"));
        return {toSeconds(b.at("cpu_time").get<double>(), b.at("time_unit").get<std::string>()),
                b.value("bytes_per_second", 0.0)};
    }
    throw std::runtime_error("orvendel-bench has no " + name);
}

nlohmann::json runBenchmarks(const Context &c) {
    Launch launch;
    launch.argv = {c.program("orvendel-bench"),
                   std::string("--benchmark_filter=^(") + kDecoder + "|" + kDecoderBaseline + "|" +
                       kBuild + "|" + kBareBuild + ")$",
                   // Two repetitions are the fewest that report a median.
                   c.checkOnly ? "--benchmark_repetitions=2" : "--benchmark_repetitions=5",
                   "--benchmark_report_aggregates_only=true", "--benchmark_format=json"};
    launch.environment = c.environment;
    launch.err = Stream::Null; // its context lines
    return nlohmann::json::parse(
        outputOf(launch, kRunLimitSeconds, kReportLimit, "orvendel-bench"));
}

} // namespace

Figure inProcessFigure(const Context &c) {
    const nlohmann::json report = runBenchmarks(c);
    const Median decoder = medianOf(report, kDecoder);
    const Median bareDecoder = medianOf(report, kDecoderBaseline);
    const Median build = medianOf(report, kBuild);
    const Median bare = medianOf(report, kBareBuild);
    Figure figure;
    figure.rows.push_back(
        {"stream decoder in process, RAM-load lists in 4 KiB reads (baseline: a sum of the "
         "same bytes)",
         formatRate(decoder.bytesPerSecond), formatRate(bareDecoder.bytesPerSecond),
         formatRatio(decoder.bytesPerSecond / bareDecoder.bytesPerSecond), "≥ 300 MB/s",
         decoder.bytesPerSecond >= kDecoderTarget ? Verdict::Pass : Verdict::Fail});
    figure.rows.push_back(
        {"RAM-load build + encode in process, 3000 MHz list (baseline: copy of the finished list)",
         formatDuration(build.seconds), formatDuration(bare.seconds),
         formatRatio(build.seconds / bare.seconds), "≤ 1 µs",
         build.seconds <= kBuildTarget ? Verdict::Pass : Verdict::Fail});
    return figure;
}

} // namespace bench
