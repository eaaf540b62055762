// Which shared libraries the programs without a window load: `orvendelctl`
// and the Python module must load no Qt library. Read from ldd.
#include "bench/table/figures.h"
#include "bench/table/process.h"

#include <sstream>
#include <stdexcept>

namespace bench {

namespace {

constexpr double kLddLimitSeconds = 30;
constexpr std::size_t kLddOutputLimit = 1 << 20;
constexpr char kTarget[] = "no Qt";

struct Libraries {
    int count = 0;
    std::vector<std::string> qt; // e.g. libQt6Core.so.6
};

// Counts the libraries that ldd lists for the binary and picks out the Qt ones by name. A failed
// ldd throws, so it can't pass for a binary without Qt.
Libraries librariesOf(const Context &c, const std::filesystem::path &binary) {
    Launch launch;
    launch.argv = {"ldd", binary.string()};
    launch.environment = c.environment;
    launch.out = Stream::Pipe;
    Child child(launch);
    // The output is read before the wait: ldd would block on a full pipe and never exit. Each of
    // the two steps gets a time limit of its own.
    std::istringstream text(child.readAll(deadlineIn(kLddLimitSeconds), kLddOutputLimit));
    const std::optional<Finished> f = child.wait(deadlineIn(kLddLimitSeconds));
    if (!f || f->status != 0)
        throw std::runtime_error("ldd " + binary.string() + " failed");
    Libraries libs;
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream words(line);
        std::string name, arrow;
        words >> name >> arrow;
        // A line such as "libm.so.6 => /lib/libm.so.6 (0x...)" counts. Lines without the arrow as
        // second word, such as the one for the vDSO, do not.
        if (arrow != "=>")
            continue;
        ++libs.count;
        if (name.rfind("libQt", 0) == 0)
            libs.qt.push_back(name);
    }
    return libs;
}

Row linkRow(const Context &c, const std::string &figure, const std::filesystem::path &binary) {
    const Libraries libs = librariesOf(c, binary);
    std::string qt;
    for (const std::string &name : libs.qt)
        qt += (qt.empty() ? "" : ", ") + name;
    // Gives "no Qt (5 libraries)", or the names found, as in "libQt6Core.so.6 (40 libraries)".
    const std::string ours =
        (qt.empty() ? "no Qt" : qt) + " (" + std::to_string(libs.count) + " libraries)";
    return {figure, ours, "", "", kTarget, libs.qt.empty() ? Verdict::Pass : Verdict::Fail};
}

} // namespace

// A throw from any row loses the whole figure, including rows already made, and main puts a single
// row in its place.
Figure linkFigure(const Context &c) {
    Figure figure;
    figure.rows.push_back(
        linkRow(c, "`orvendelctl` links no Qt library (ldd)", c.binDir / "orvendelctl"));
    const std::string python = "Python module links no Qt library (ldd)";
    std::vector<std::filesystem::path> modules;
    const std::filesystem::path folder = c.buildDir / "python";
    // Iterating over an absent folder would throw, so it is tested first and ends as "not built"
    // below.
    if (std::filesystem::is_directory(folder))
        for (const auto &entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("orvendel", 0) == 0 && entry.path().extension() == ".so")
                modules.push_back(entry.path());
        }
    if (modules.empty())
        figure.rows.push_back(notMeasured(python, kTarget, "not built"));
    for (const std::filesystem::path &module : modules)
        figure.rows.push_back(linkRow(c, python + ": " + module.filename().string(), module));
    return figure;
}

} // namespace bench
