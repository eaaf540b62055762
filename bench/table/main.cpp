// orvendel-bench-table: measures each figure of the measurement table with its
// bare baseline in the same run and prints one table: figure, ours, baseline,
// ratio, target, result. Exit status 1 when a figure misses its target or
// cannot be measured; with --check-only, only when one cannot be measured.
#include "bench/table/figures.h"
#include "bench/table/process.h"
#include "bench/table/scratch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

constexpr char kUsage[] =
    "usage: orvendel-bench-table [--runs N] [--sim-seconds S] [--only NAME[,NAME...]]\n"
    "                            [--check-only]\n"
    "  Measures the programs beside it (a release build) and prints the measurement table.\n"
    "  --runs N         runs per side of a whole-process figure (default 21)\n"
    "  --sim-seconds S  time budget of one simulator run (default 20)\n"
    "  --only NAMES     load, link, panel, simulator, in-process, python, threads,\n"
    "                   tango (default: all)\n"
    "  --check-only     a short run that checks that every figure is measured: each\n"
    "                   figure does less work, and a missed target is printed but\n"
    "                   does not fail; a figure that cannot be measured still does\n";

// One selectable figure. The title and target serve only when `measure` throws; otherwise the rows
// it returns carry their own.
struct FigureEntry {
    const char *name;
    const char *title; // for a figure that fails as a whole
    const char *target;
    std::function<bench::Figure(const bench::Context &)> measure;
};

// The order here is the order of measuring and of the printed rows. The names are what --only is
// compared with and are also listed in kUsage.
const std::vector<FigureEntry> &figureTable() {
    static const std::vector<FigureEntry> table{
        {"load", "`orvendelctl load` process", "≤ 2×", bench::loadFigure},
        {"link", "`orvendelctl` links no Qt library", "no Qt", bench::linkFigure},
        {"panel", "panel: exec to first painted frame", "≤ 1.2×", bench::panelFigure},
        {"simulator", "simulator over loopback", "≥ 50 MB/s", bench::simulatorFigure},
        {"in-process", "in-process figures", "", bench::inProcessFigure},
        {"python", "Python module RAM load", "≤ 1.5×", bench::pythonFigure},
        {"threads", "Python threads, one controller each", "≤ 1.3×", bench::threadsFigure},
        {"tango", "Tango device server RAM load", "≤ 1.5×", bench::tangoFigure},
    };
    return table;
}

// These defaults are the ones in force, since makeContext overwrites those of Context. kUsage
// repeats 21 and 20 as text.
struct Options {
    int runs = 21;
    double simSeconds = 20;
    std::vector<std::string> only; // figure names; empty: all
    bool checkOnly = false;
};

// Empty parts are kept: "load,,tango" gives "load", "" and "tango". Text without a comma comes
// back as one part.
std::vector<std::string> splitAtCommas(const std::string &text) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t comma; (comma = text.find(',', from)) != std::string::npos; from = comma + 1)
        parts.push_back(text.substr(from, comma - from));
    parts.push_back(text.substr(from));
    return parts;
}

bool wanted(const Options &options, const char *name) {
    return options.only.empty() ||
           std::find(options.only.begin(), options.only.end(), name) != options.only.end();
}

// Returns false for an unknown option, a missing value or a number that is not above zero; main
// then prints the usage. A repeated option replaces the earlier value.
bool parse(int argc, char **argv, Options &options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Handled before the test for a following argument, because this is the one option without
        // a value.
        if (arg == "--check-only") {
            options.checkOnly = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char *value = argv[++i];
        // atoi gives 0 for text that is not a number, so "--runs abc" is turned down by the final
        // range test.
        if (arg == "--runs")
            options.runs = std::atoi(value);
        else if (arg == "--sim-seconds")
            options.simSeconds = std::atof(value);
        else if (arg == "--only")
            options.only = splitAtCommas(value);
        else
            return false;
    }
    return options.runs > 0 && options.simSeconds > 0;
}

std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos)
            return line.substr(line.find(':') + 2);
    return "unknown CPU";
}

// Every child runs offscreen, with run-time and data folders of its own, so
// that a measurement neither needs a display nor touches the user's files.
bench::Context makeContext(const Options &options, const std::filesystem::path &scratch) {
    bench::Context c;
    // Taken from the running executable and not from the working directory, so the programs beside
    // it are found wherever the driver is started.
    c.binDir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    c.buildDir = c.binDir.parent_path();
    c.work = scratch;
    c.runs = options.runs;
    c.simBudgetSeconds = options.simSeconds;
    c.checkOnly = options.checkOnly;
    // XDG_RUNTIME_DIR has to be accessible to its owner alone, hence the mode 0700 set once the
    // folders exist.
    const std::filesystem::path runtime = scratch / "runtime", data = scratch / "data";
    std::filesystem::create_directories(runtime);
    std::filesystem::create_directories(data);
    ::chmod(runtime.c_str(), 0700);
    // loadFigure looks up the XDG_DATA_HOME entry in this list to find the journal it counts, so
    // the entry must keep that form.
    c.environment =
        bench::environmentWith({"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime.string(),
                                "XDG_DATA_HOME=" + data.string()});
    return c;
}

} // namespace

// Exit status 2 stands for bad arguments or a failure outside the figures; 0 and 1 come from the
// finished table.
int main(int argc, char **argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        // Must outlive all measurements: the context's work folder and the children's environment
        // point into it.
        const bench::ScratchFolder scratch;
        const bench::Context context = makeContext(options, scratch.path());
        std::vector<bench::Row> rows;
        std::vector<std::string> notes;
        for (const FigureEntry &f : figureTable()) {
            if (!wanted(options, f.name))
                continue;
            // Progress goes to stderr, so stdout carries just the report and can be redirected to
            // a file.
            std::cerr << "measuring: " << f.name << std::endl;
            // A figure that throws becomes one "not measured" row and the next figure still runs.
            // Rows are added only after `measure` returns, so no partial figure gets in.
            try {
                bench::Figure figure = f.measure(context);
                rows.insert(rows.end(), figure.rows.begin(), figure.rows.end());
                notes.insert(notes.end(), figure.notes.begin(), figure.notes.end());
            } catch (const std::exception &e) {
                rows.push_back(bench::notMeasured(f.title, f.target, e.what()));
            }
        }
        std::cout << "Measured on " << cpuModel() << ", " << std::thread::hardware_concurrency()
                  << " cores, programs of " << context.binDir.string() << "\n\n";
        bench::printTable(std::cout, rows);
        for (const std::string &note : notes)
            std::cout << "\n- " << note;
        // Each note starts with a line break and ends without one, so the last needs this; without
        // notes nothing is added.
        std::cout << (notes.empty() ? "" : "\n");
        return bench::tableFails(rows, options.checkOnly) ? 1 : 0;
    } catch (const std::exception &e) {
        std::cerr << "orvendel-bench-table: " << e.what() << '\n';
        return 2;
    }
}
