// The panel program's command line, read before anything needs a display:
// "orvendel [options] [FILE.laser|FILE.json]". Qt's own options are let through to Qt.
#pragma once

#include <string>

namespace msg::args {

inline constexpr char kUsage[] =
    "Usage: orvendel [options] [FILE.laser|FILE.json]\n"
    "Operator panel for laser offset-lock controllers.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Displays help on commandline options.\n"
    "  -v, --version  Displays version information.\n"
    "  Qt's own options (-platform NAME, -style NAME, ...) are passed to Qt.\n"
    "\n"
    "Arguments:\n"
    "  FILE.laser     Laser properties file to load at start\n"
    "                 (.laser, or .json for the JSON form).\n";
inline std::string unknownOption(const std::string &option) {
    return "orvendel: unknown option '" + option + "'\n";
}
inline std::string missingValue(const std::string &option) {
    return "orvendel: option '" + option + "' needs a value\n";
}
inline std::string version(const char *number) {
    return std::string("orvendel ") + number + "\n";
}

} // namespace msg::args

struct CommandLine {
    enum class Kind { Run, Help, Version, Bad };
    Kind kind = Kind::Run;
    std::string laserFile;  // the first argument that is not an option
    std::string qtPlatform; // the value of Qt's -platform option
    std::string qtDisplay;  // the value of Qt's -display option
    std::string error;      // Bad: what was wrong, one line
};

CommandLine readCommandLine(int argc, char *argv[]);

// The program's version, as the build gives it ("0.1.0").
const char *programVersion();
