// `orvendelctl load` as a whole process against a minimal C client that sends
// the same bytes to the same simulator and, like it, ends the stream and
// waits for the close.
#include "bench/table/figures.h"
#include "bench/table/loopback.h"
#include "bench/table/runs.h"
#include "bench/table/scratch.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace bench {

namespace {

constexpr double kStartLimitSeconds = 10; // for the simulator to listen
constexpr double kRunLimitSeconds = 10;   // for one load, either side
constexpr std::size_t kDryRunLimit = 64 * 1024;
constexpr char kTarget[] = "≤ 2×";

std::vector<std::string> loadArguments(const std::filesystem::path &laserFile) {
    return {"load",   "--laser-file", laserFile.string(), "--laser", "0",
            "--mode", "const",        "--freq",           "3000"};
}

// The bytes orvendelctl sends, from its dry run ("C1 A5 00 ..." per line), as
// one string of hex pairs.
std::string dryRunHex(const Context &c, const std::filesystem::path &laserFile) {
    Launch launch;
    launch.argv = {c.program("orvendelctl")};
    for (const std::string &a : loadArguments(laserFile))
        launch.argv.push_back(a);
    launch.argv.push_back("--dry-run");
    launch.environment = c.environment;
    std::string text =
        outputOf(launch, kRunLimitSeconds, kDryRunLimit, "orvendelctl load --dry-run");
    std::erase_if(text, [](char ch) { return ch == ' ' || ch == '\n'; });
    if (text.empty())
        throw std::runtime_error("orvendelctl load --dry-run printed no bytes");
    return text;
}

std::size_t journalLines(const Context &c) {
    for (const std::string &entry : c.environment) {
        if (entry.rfind("XDG_DATA_HOME=", 0) != 0)
            continue;
        std::ifstream in(std::filesystem::path(entry.substr(14)) / "orvendel" / "journal.jsonl");
        return static_cast<std::size_t>(
            std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
    }
    return 0;
}

Row ratioRow(std::string figure, double ours, double bare, bool gated) {
    const double ratio = ours / bare;
    Verdict verdict = Verdict::Info;
    if (gated)
        verdict = ratio <= 2.0 ? Verdict::Pass : Verdict::Fail;
    return {std::move(figure),  formatDuration(ours), formatDuration(bare),
            formatRatio(ratio), gated ? kTarget : "", verdict};
}

} // namespace

Figure loadFigure(const Context &c) {
    const std::uint16_t port = freeLoopbackPort();
    Child simulator(simulatorLaunch(c, port, {}));
    connectWhenListening(port, deadlineIn(kStartLimitSeconds)); // closed again at once

    const std::filesystem::path laserFile = c.work / "load.laser";
    writeLaserFile(laserFile, port);
    const std::string hex = dryRunHex(c, laserFile);

    Launch ours;
    ours.argv = {c.program("orvendelctl")};
    for (const std::string &a : loadArguments(laserFile))
        ours.argv.push_back(a);
    ours.environment = c.environment;
    Launch bare;
    bare.argv = {c.program("bench-load-client"), "127.0.0.1", std::to_string(port), hex};
    bare.environment = c.environment;

    // One run each first to bring both into the page cache; then the two
    // sides alternate, so that any drift of the machine touches both.
    runToEnd(ours, kRunLimitSeconds);
    runToEnd(bare, kRunLimitSeconds);
    std::vector<double> oursWall, oursCpu, bareWall, bareCpu;
    for (int i = 0; i < c.runs; ++i) {
        const Finished o = runToEnd(ours, kRunLimitSeconds);
        const Finished b = runToEnd(bare, kRunLimitSeconds);
        oursWall.push_back(o.wallSeconds);
        oursCpu.push_back(o.cpuSeconds);
        bareWall.push_back(b.wallSeconds);
        bareCpu.push_back(b.cpuSeconds);
    }
    stop(simulator);

    const std::string list = std::to_string(hex.size() / 2) + "-byte list";
    const std::string runs = "median of " + std::to_string(c.runs);
    Figure figure;
    figure.rows.push_back(
        ratioRow("`orvendelctl load` process, exec to exit (" + list + ", " + runs + ")",
                 median(oursWall), median(bareWall), true));
    figure.rows.push_back(ratioRow("`orvendelctl load` process, CPU time (" + runs + ")",
                                   median(oursCpu), median(bareCpu), false));
    const std::size_t lines = journalLines(c);
    figure.notes.push_back(lines > 0 ? "orvendelctl load: journal on, " + std::to_string(lines) +
                                           " journal lines written"
                                     : "orvendelctl load: no journal written (this orvendelctl "
                                       "keeps none)");
    return figure;
}

} // namespace bench
