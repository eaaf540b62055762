/*
 * Turns argv into one CommandLine, reading the arguments from left to right. The first help,
 * version or faulty option ends the reading at once and discards what was gathered before it. Qt's
 * option names are checked against two tables, because only an option known to take a value may
 * claim the argument after it; of those values, just the platform and the display are kept for the
 * caller.
 */
#include "app/command_line.h"

#include <array>
#include <string_view>

#ifndef ORVENDEL_VERSION
#error "the build defines ORVENDEL_VERSION"
#endif

namespace {

// Qt's own command-line options: those that take a value, and flags.
constexpr std::array<std::string_view, 12> kQtValueOptions = {
    "platform",    "style",           "stylesheet",    "session",
    "display",     "geometry",        "title",         "qwindowtitle",
    "qwindowicon", "qwindowgeometry", "platformtheme", "platformpluginpath"};
constexpr std::array<std::string_view, 5> kQtFlags = {"reverse", "nograb", "dograb", "sync",
                                                      "widgetcount"};

template <std::size_t N>
bool isOneOf(std::string_view name, const std::array<std::string_view, N> &names) {
    for (std::string_view n : names)
        if (n == name)
            return true;
    return false;
}

// "-style", "--style" or "-style=fusion": the name without dashes and value.
std::string_view optionName(std::string_view arg, std::string_view *value, bool *hasValue) {
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    // Only the first "=" splits, so "-title=a=b" gives the name title and the value a=b.
    const std::size_t eq = arg.find('=');
    *hasValue = eq != std::string_view::npos;
    if (*hasValue) {
        *value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
    }
    return arg;
}

CommandLine bad(std::string error) {
    CommandLine line;
    line.kind = CommandLine::Kind::Bad;
    line.error = std::move(error);
    return line;
}

} // namespace

CommandLine readCommandLine(int argc, char *argv[]) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view arg = argv[i];
        // The size is tested before arg[0], which an empty argument does not have. A lone "-"
        // counts as a file name, so optionName() gets at least one character after the dash.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            // The first file wins; later ones are dropped without an error.
            if (line.laserFile.empty())
                line.laserFile = arg;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string_view value;
        bool hasValue = false;
        const std::string_view name = optionName(arg, &value, &hasValue);
        if (name == "h" || name == "help" || name == "?")
            return CommandLine{CommandLine::Kind::Help, {}, {}, {}, {}};
        if (name == "v" || name == "version")
            return CommandLine{CommandLine::Kind::Version, {}, {}, {}, {}};
        if (isOneOf(name, kQtFlags))
            continue;
        if (!isOneOf(name, kQtValueOptions))
            return bad(msg::args::unknownOption(std::string(arg)));
        if (!hasValue) {
            if (i + 1 >= argc || argv[i + 1] == nullptr)
                return bad(msg::args::missingValue(std::string(arg)));
            // Advancing i keeps the value from being read as an argument of its own: in "-style
            // fusion a.laser", fusion is passed over and a.laser becomes the file.
            value = argv[++i];
        }
        if (name == "platform")
            line.qtPlatform = value;
        else if (name == "display")
            line.qtDisplay = value;
    }
    return line;
}

const char *programVersion() {
    return ORVENDEL_VERSION;
}
