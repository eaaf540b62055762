// The Python module's RAM load against a bare Python client that writes the
// same bytes to the same simulator, and `orvendelctl load` per RAM load
// against the module: bench/python_ram_load.py measures all three in turn in
// one run and reports its medians as one JSON object.
#include "bench/table/figures.h"
#include "bench/table/runs.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace bench {

namespace {

constexpr double kScriptLimitSeconds = 300; // five rounds of 210 loads, with margin
constexpr std::size_t kOutputLimit = 64 * 1024;
constexpr double kModuleTarget = 1.5;   // module per load ≤ 1.5× the bare socket
constexpr double kCommandTarget = 10.0; // a process per load ≥ 10× the module
constexpr char kFigure[] = "Python module `Controller.ram_load` vs a bare Python socket client";

nlohmann::json runScript(const Context &c) {
    Launch launch;
    launch.argv = {"python3", ORVENDEL_PYTHON_BENCH, "--build", c.buildDir.string(), "--json"};
    if (c.checkOnly) // one short round shows that every way is measured
        launch.argv.insert(launch.argv.end(),
                           {"--rounds", "1", "--loads", "10", "--command-loads", "2"});
    launch.environment = c.environment;
    launch.err = Stream::Null;
    return nlohmann::json::parse(
        outputOf(launch, kScriptLimitSeconds, kOutputLimit, "python_ram_load.py"));
}

Row microsecondsRow(std::string figure, double ours, double bare, const char *target, bool met) {
    return {std::move(figure),
            formatDuration(ours * 1e-6),
            formatDuration(bare * 1e-6),
            formatRatio(ours / bare),
            target,
            met ? Verdict::Pass : Verdict::Fail};
}

} // namespace

Figure pythonFigure(const Context &c) {
    Figure figure;
    if (!std::filesystem::is_directory(c.buildDir / "python")) {
        figure.rows.push_back(notMeasured(kFigure, "≤ 1.5×", "not built"));
        return figure;
    }
    const nlohmann::json r = runScript(c);
    const double module = r.at("moduleUs"), socket = r.at("socketUs"), command = r.at("commandUs");
    const std::string rounds = c.checkOnly ? "1 round" : "median of 5";
    figure.rows.push_back(microsecondsRow(std::string(kFigure) + ", per RAM load (" + rounds + ")",
                                          module, socket, "≤ 1.5×",
                                          module / socket <= kModuleTarget));
    figure.rows.push_back(
        microsecondsRow("`orvendelctl load` process vs the Python module, per RAM load", command,
                        module, "≥ 10×", command / module >= kCommandTarget));
    figure.notes.push_back(
        "Python module, journal on: " + formatDuration(r.at("journalledUs").get<double>() * 1e-6) +
        " per RAM load");
    return figure;
}

} // namespace bench
