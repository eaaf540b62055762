// Python threads driving one controller each: four threads against one, and
// the four beside a fifth acting on a controller that never accepts against
// the four alone. bench/python_threads.py measures the three ways in turn in
// one run and reports its medians as one JSON object.
#include "bench/table/figures.h"
#include "bench/table/runs.h"

#include <nlohmann/json.hpp>

namespace bench {

namespace {

// Five rounds of 25 loads of at least 20 ms on three ways, and the stalled
// thread's last connect limit per round: under a minute when the threads
// overlap, a few minutes when every action waits for the one before.
constexpr double kScriptLimitSeconds = 600;
constexpr std::size_t kOutputLimit = 64 * 1024;
constexpr double kFourTarget = 1.3;
constexpr double kStalledTarget = 1.1;

nlohmann::json runScript(const Context &c) {
    Launch launch;
    launch.argv = {"python3", ORVENDEL_PYTHON_THREADS_BENCH, "--build", c.buildDir.string(),
                   "--json"};
    if (c.checkOnly)
        launch.argv.insert(launch.argv.end(), {"--rounds", "1", "--loads", "5"});
    launch.environment = c.environment;
    launch.err = Stream::Null;
    return nlohmann::json::parse(
        outputOf(launch, kScriptLimitSeconds, kOutputLimit, "python_threads.py"));
}

Row wallRow(std::string figure, double ours, double bare, const char *target, double limit) {
    return {std::move(figure),
            formatDuration(ours),
            formatDuration(bare),
            formatRatio(ours / bare),
            target,
            ours / bare <= limit ? Verdict::Pass : Verdict::Fail};
}

} // namespace

Figure threadsFigure(const Context &c) {
    Figure figure;
    if (!std::filesystem::is_directory(c.buildDir / "python")) {
        figure.rows.push_back(notMeasured("Python threads, one controller each", "≤ 1.3×",
                                          "the Python module is not built"));
        return figure;
    }
    const nlohmann::json r = runScript(c);
    const double single = r.at("singleS"), four = r.at("fourS"), stalled = r.at("stalledS");
    const std::string loads = c.checkOnly ? "5" : "25";
    const std::string rounds = c.checkOnly ? "1 round" : "median of 5";
    figure.rows.push_back(wallRow("Python threads: 4 threads × " + loads +
                                      " RAM loads, one controller each, 20 ms close (baseline: "
                                      "one thread, one controller; " +
                                      rounds + ")",
                                  four, single, "≤ 1.3×", kFourTarget));
    figure.rows.push_back(wallRow("Python threads: the same 4 beside a 5th acting on a "
                                  "controller that never accepts (baseline: the 4 alone)",
                                  stalled, four, "≤ 1.1×", kStalledTarget));
    figure.notes.push_back("Python threads: the thread on the controller that never accepts "
                           "failed " +
                           std::to_string(r.at("stalledActions").get<int>()) +
                           " actions while the four ran");
    return figure;
}

} // namespace bench
