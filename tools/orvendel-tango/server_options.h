// The server's command line. With a Tango database: `orvendel-tango
// INSTANCE` and Tango's own options, handed to Tango unchanged. Without one:
// `--laser-file FILE --port PORT [--host HOST] [--slot-file FILE]`, turned
// into Tango's no-database start for the four devices orvendel/laser/0..3.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Name of the server's instance when it runs without a database.
inline constexpr char kNoDatabaseInstance[] = "nodb";

struct ServerOptions {
    bool help = false;
    bool database = false;         // INSTANCE given: devices from the database
    std::vector<std::string> args; // the command line (database mode, as given)
    std::string laserFile;
    std::string slotFile;
    std::string host = "127.0.0.1";
    int port = 0;
};

// Reads the command line; gives why (one line) when it cannot be used.
std::optional<std::string> parseServerOptions(const std::vector<std::string> &args,
                                              ServerOptions &options);

// The device names served without a database: orvendel/laser/0 .. /3.
std::vector<std::string> noDatabaseDevices();

// Tango's command line for the no-database start.
std::vector<std::string> noDatabaseTangoArgs(const std::string &program,
                                             const ServerOptions &options);

// How a client reaches a device served without a database:
// tango://HOST:PORT/orvendel/laser/N#dbase=no.
std::string noDatabaseAddress(const ServerOptions &options, const std::string &device);
