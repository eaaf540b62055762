// The Tango device server's RAM load against the Python module's and the
// engine's own floor (a write to TangoTest), and three clients beside a
// controller that never answers against the same three alone:
// bench/tango_ram_load.py measures all of it in one run and reports its
// medians as one JSON object.
#include "bench/table/figures.h"
#include "bench/table/runs.h"

#include <nlohmann/json.hpp>

namespace bench {

namespace {

constexpr double kScriptLimitSeconds = 300; // five rounds of 300 actions and 10 s of clients
constexpr std::size_t kOutputLimit = 64 * 1024;
constexpr double kEngineTarget = 1.5;  // server ≤ 1.5× (module + engine floor)
constexpr double kStalledTarget = 1.2; // beside a stalled controller ≤ 1.2× alone
constexpr char kFigure[] = "Tango `RamLoad` vs Python module + Tango engine floor";
// The client library exists for Debian's own interpreter only.
constexpr char kPython[] = "/usr/bin/python3";

nlohmann::json runScript(const Context &c) {
    Launch launch;
    launch.argv = {kPython, ORVENDEL_TANGO_BENCH, "--build", c.buildDir.string(), "--json"};
    if (c.checkOnly) // one short round shows that every way is measured
        launch.argv.insert(launch.argv.end(), {"--rounds", "1", "--loads", "10"});
    launch.environment = c.environment;
    launch.err = Stream::Null;
    return nlohmann::json::parse(
        outputOf(launch, kScriptLimitSeconds, kOutputLimit, "tango_ram_load.py"));
}

Row row(std::string figure, double ours, double bare, const char *target, bool met) {
    return {std::move(figure),
            formatDuration(ours * 1e-6),
            formatDuration(bare * 1e-6),
            formatRatio(ours / bare),
            target,
            met ? Verdict::Pass : Verdict::Fail};
}

} // namespace

Figure tangoFigure(const Context &c) {
    Figure figure;
    if (!std::filesystem::is_directory(c.buildDir / "python") ||
        !std::filesystem::exists(c.binDir / "orvendel-tango")) {
        figure.rows.push_back(notMeasured(kFigure, "≤ 1.5×", "not built"));
        return figure;
    }
    const nlohmann::json r = runScript(c);
    const double tango = r.at("tangoUs"), module = r.at("moduleUs"), floor = r.at("floorUs");
    figure.rows.push_back(row(std::string(kFigure) + ", per action (" +
                                  std::string(c.checkOnly ? "1 round" : "median of 5") + ")",
                              tango, module + floor, "≤ 1.5×",
                              tango / (module + floor) <= kEngineTarget));
    const double alone = r.at("aloneUs"), beside = r.at("besideStalledUs");
    figure.rows.push_back(row("Tango: 3 clients' `RamLoad` beside a 4th device whose controller "
                              "never answers vs the 3 alone",
                              beside, alone, "≤ 1.2×", beside / alone <= kStalledTarget));
    figure.notes.push_back("Tango: Python module " + formatDuration(module * 1e-6) +
                           ", TangoTest `double_scalar_w` write " + formatDuration(floor * 1e-6) +
                           " per action");
    return figure;
}

} // namespace bench
