/*
 * Sorts the command line into one of two starts and builds Tango's arguments for the one without a
 * database. A first word without a dash means database mode and ends the reading; otherwise
 * options are collected by name, checked for the required ones and copied into ServerOptions. The
 * functions below it then turn host, port and device names into Tango's argument list and client
 * addresses.
 */
#include "tools/orvendel-tango/server_options.h"

#include "app/tables.h"
#include "tools/orvendel-tango/tango_messages.h"

#include <charconv>
#include <map>

namespace {

constexpr char kDevicePrefix[] = "orvendel/laser/"; // the devices' domain/family/
constexpr int kPortMax = 65535;

// Leaves port untouched unless the whole text is a number in range.
bool readPort(const std::string &text, int &port) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "80x" stops before the end, "70000" exceeds kPortMax, and an empty text is an error of
    // from_chars.
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kPortMax)
        return false;
    port = value;
    return true;
}

} // namespace

std::optional<std::string> parseServerOptions(const std::vector<std::string> &args,
                                              ServerOptions &options) {
    options.args = args;
    if (args.size() >= 2 && !args[1].starts_with("-")) {
        options.database = true;
        return std::nullopt;
    }
    std::map<std::string, std::string> values;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string &word = args[i];
        // Help ends the reading at once, so missing options are not reported, but an unknown one
        // before it is.
        if (word == "-h" || word == "--help") {
            options.help = true;
            return std::nullopt;
        }
        std::string name = word;
        std::optional<std::string> value;
        // Splits at the first '=', so "--slot-file=a=b" gives the value "a=b".
        if (const std::size_t equals = word.find('='); equals != std::string::npos) {
            name = word.substr(0, equals);
            value = word.substr(equals + 1);
        }
        if (name != "--laser-file" && name != "--port" && name != "--host" && name != "--slot-file")
            return msg::tango::unknownOption(word);
        if (!value) {
            if (i + 1 >= args.size())
                return msg::tango::missingValue(name);
            value = args[++i];
        }
        // Keyed without the two dashes; a repeated option overwrites the earlier value.
        values[name.substr(2)] = *value;
    }
    for (const char *required : {"laser-file", "port"})
        if (!values.contains(required))
            return msg::tango::missingOption(required);
    if (!readPort(values["port"], options.port))
        return msg::tango::badPort(values["port"]);
    // The optional fields are set only when given, so host otherwise keeps its default.
    options.laserFile = values["laser-file"];
    if (values.contains("host"))
        options.host = values["host"];
    if (values.contains("slot-file"))
        options.slotFile = values["slot-file"];
    return std::nullopt;
}

std::vector<std::string> noDatabaseDevices() {
    std::vector<std::string> names;
    for (int i = 0; i < LASER_COUNT; ++i)
        names.push_back(kDevicePrefix + std::to_string(i));
    return names;
}

std::vector<std::string> noDatabaseTangoArgs(const std::string &program,
                                             const ServerOptions &options) {
    // Comma-separated, as -dlist takes several names in one argument:
    // "orvendel/laser/0,orvendel/laser/1" and so on.
    std::string list;
    for (const std::string &name : noDatabaseDevices())
        list += (list.empty() ? "" : ",") + name;
    return {program,
            kNoDatabaseInstance,
            "-ORBendPoint",
            "giop:tcp:" + options.host + ":" + std::to_string(options.port),
            "-nodb",
            "-dlist",
            list};
}

// The "#dbase=no" ending makes a Tango client connect straight to the server, without a database
// lookup.
std::string noDatabaseAddress(const ServerOptions &options, const std::string &device) {
    return "tango://" + options.host + ":" + std::to_string(options.port) + "/" + device +
           "#dbase=no";
}
