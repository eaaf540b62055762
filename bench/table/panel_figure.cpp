// The panel from exec to its first painted frame, offscreen, against a bare
// Qt Widgets program that shows the same panel file's widgets made by
// compiled code. Both report their first frame through the same probe.
//
// Both run on one and the same CPU. The path to the first frame is one
// thread's work; left free, a start-up's hand-offs between threads land on
// either CPU of a small shared machine, and the wake-ups across CPUs add
// 15-20 ms to some runs and not others, more than the difference measured.
#include "bench/table/cpus.h"
#include "bench/table/figures.h"
#include "bench/table/runs.h"
#include "bench/table/scratch.h"

#include <stdexcept>

namespace bench {

namespace {

constexpr double kFrameLimitSeconds = 10; // a panel that shows nothing by then never will
constexpr double kRatioTarget = 1.2;
constexpr char kProbeOn[] = "ORVENDEL_FIRST_FRAME_PROBE=1";
constexpr char kFirstFrameLine[] = "first frame";

double toFirstFrame(const Launch &launch) {
    Child child(launch);
    const std::optional<std::string> line = child.readLine(deadlineIn(kFrameLimitSeconds));
    const double seconds = secondsBetween(child.started(), Clock::now());
    if (!line || *line != kFirstFrameLine)
        throw std::runtime_error(programName(launch) +
                                 " reported no first frame (is its probe armed?)");
    child.wait(deadlineIn(kFrameLimitSeconds)); // its shut-down is not measured
    return seconds;
}

} // namespace

Figure panelFigure(const Context &c) {
    // The panel reads its slot file from the working folder at start.
    const std::filesystem::path folder = c.work / "panel";
    std::filesystem::create_directories(folder);
    writeEmptySlotFile(folder / "ConfigSaves.cfg");

    Launch ours;
    ours.argv = {c.program("orvendel")};
    ours.environment = c.environment;
    ours.environment.push_back(kProbeOn);
    ours.workingDirectory = folder.string();
    ours.out = Stream::Pipe;
    ours.err = Stream::Null; // the offscreen platform's notes
    Launch bare = ours;
    bare.argv = {c.program("bench-bare-panel")};

    const OnCpus oneCpu({allowedCpus().back()});
    toFirstFrame(ours);
    toFirstFrame(bare);
    std::vector<double> oursSeconds, bareSeconds;
    for (int i = 0; i < c.runs; ++i) {
        oursSeconds.push_back(toFirstFrame(ours));
        bareSeconds.push_back(toFirstFrame(bare));
    }
    const double o = median(oursSeconds), b = median(bareSeconds);
    Figure figure;
    figure.rows.push_back({"panel: exec to first painted frame, offscreen, one CPU (median of " +
                               std::to_string(c.runs) + ")",
                           formatDuration(o), formatDuration(b), formatRatio(o / b), "≤ 1.2×",
                           o / b <= kRatioTarget ? Verdict::Pass : Verdict::Fail});
    return figure;
}

} // namespace bench
