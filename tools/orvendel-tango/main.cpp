// orvendel-tango: the laser controllers as Tango devices, one OffsetLock
// device per laser of a laser file.
#include "tools/orvendel-tango/device_sources.h"
#include "tools/orvendel-tango/offset_lock_class.h"
#include "tools/orvendel-tango/port_probe.h"
#include "tools/orvendel-tango/server_options.h"
#include "tools/orvendel-tango/tango_messages.h"

#include <iostream>
#include <map>
#include <string>
#include <tango.h>
#include <vector>

// Tango asks the server for its classes once it has started.
void Tango::DServer::class_factory() {
    // Runs inside server_init, before any device is made; Tango owns the class object from here
    // on.
    add_class(OffsetLockClass::init("OffsetLock"));
}

namespace {

constexpr int EXIT_START_FAILED = 2; // bad option, laser file, slot file or port

// Says the reason on stderr and returns the exit code, so that main can leave with `return
// startFailed(...)`.
int startFailed(const std::string &why) {
    std::cerr << msg::tango::programLine(why) << std::flush;
    return EXIT_START_FAILED;
}

// Everything the no-database start needs is checked before Tango starts,
// so each fault is said in one line of ours.
std::optional<std::string> prepareNoDatabase(const ServerOptions &options) {
    std::map<std::string, DeviceSource> devices;
    int index = 0;
    // The position in the list is the laser's index: the first name gets laser "0", the second
    // "1". Laser file and slot file are the same for all of them.
    for (const std::string &name : noDatabaseDevices())
        devices[name] = {options.laserFile, std::to_string(index++), options.slotFile};
    // All entries name one laser file, so trying a single entry is enough to find that file
    // unusable. The map is ordered by name, and it must hold at least one entry for begin() to be
    // read.
    const ChosenLaser first = chooseSourceLaser(devices.begin()->second);
    if (!first.record)
        return first.why;
    std::string why;
    // The store loaded here stays registered under its path, so the devices get this same one
    // later instead of reading the file again.
    if (!slotStoreFor(options.slotFile, why))
        return why;
    if (const std::optional<std::string> taken = portUnusable(options.host, options.port))
        return msg::tango::portTaken(options.host, options.port, *taken);
    // Comes last, after every check has passed, and before server_init, whose devices look up
    // their source while they are constructed.
    setServedDevices(std::move(devices));
    return std::nullopt;
}

std::string readyNames(const ServerOptions &options) {
    std::string names;
    for (const std::string &device : noDatabaseDevices())
        names += (names.empty() ? "" : " ") + noDatabaseAddress(options, device);
    return names;
}

std::string firstError(const Tango::DevFailed &failed) {
    if (failed.errors.length() == 0)
        return "unknown error";
    std::string text = failed.errors[0].desc.in();
    // Line breaks become spaces, so the reason stays on one line of stderr.
    for (char &c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

} // namespace

int main(int argc, char *argv[]) {
    const std::vector<std::string> args(argv, argv + argc);
    ServerOptions options;
    if (const std::optional<std::string> why = parseServerOptions(args, options))
        return startFailed(*why);
    if (options.help) {
        std::cout << msg::tango::kUsage;
        return 0;
    }
    if (!options.database)
        if (const std::optional<std::string> why = prepareNoDatabase(options))
            return startFailed(*why);

    // With a database Tango sees the command line unchanged; without one it gets arguments built
    // from the options.
    std::vector<std::string> tangoArgs =
        options.database ? args : noDatabaseTangoArgs(args.front(), options);
    std::vector<char *> tangoArgv;
    // These pointers lead into the strings of tangoArgs, which therefore must not change or go
    // away while Tango runs.
    for (std::string &arg : tangoArgs)
        tangoArgv.push_back(arg.data());
    // argv ends with a null pointer by convention; tangoArgc is taken from tangoArgs and does not
    // count it.
    tangoArgv.push_back(nullptr);
    int tangoArgc = static_cast<int>(tangoArgs.size());
    try {
        Tango::Util *tango = Tango::Util::init(tangoArgc, tangoArgv.data());
        // Makes the classes and the devices, so the ready line below appears only once they exist.
        // It has to be printed before server_run, which returns only when the server stops.
        tango->server_init(false);
        if (!options.database)
            std::cout << msg::tango::readyLine(readyNames(options)) << std::flush;
        tango->server_run();
        tango->server_cleanup();
    } catch (const Tango::DevFailed &failed) {
        return startFailed(msg::tango::serverFailed(firstError(failed)));
    } catch (const CORBA::Exception &failed) {
        return startFailed(msg::tango::serverFailed(failed._name()));
    }
    return 0;
}
