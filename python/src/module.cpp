// The Python module `orvendel`: the core of the operator tool in-process,
// byte for byte what the panel and orvendelctl send.
#include "python/src/commands_binding.h"
#include "python/src/controller_binding.h"
#include "python/src/errors.h"
#include "python/src/laser_binding.h"

#include <pybind11/pybind11.h>

#ifndef ORVENDEL_VERSION
#error "the build defines ORVENDEL_VERSION"
#endif

namespace {

// The text becomes the module's __doc__, which Python's help() shows. Nothing ties it to the
// bindings, so a changed signature or error class has to be changed here by hand. The opening
// parenthesis is followed at once by the first sentence, so the docstring starts without a blank
// line. In the text, a closing parenthesis directly followed by a double quote would end the
// literal early.
constexpr char kModuleDoc[] = R"(Laser offset-lock controllers from Python.

The same core as the Orvendel panel and orvendelctl, in-process: the RAM-load
lists are byte for byte what they send, and the controller actions use the
same link (one connection per action, the same 1000 ms connect limit, the
same delivery confirmation) and the same operator journal.

Laser files
    read_laser_file(path) -> [Laser] * 4, write_laser_file(path, lasers)
Settings (nothing is sent)
    plan(laser, mode, freq_mhz, end_freq_mhz=0, scan_time_ms=0) -> dict
    build_ram_load(laser, mode, freq_mhz, ...) -> [bytes]
    encode(name, *args, dds_clock=0.0) -> bytes
    decode(data, dds_clock=None) -> [dict]
Controllers
    Controller(laser) or Controller("lab.laser", "Cooler 780")
        .ram_load(mode, freq_mhz, ...), .reset(), .flash_save(slot),
        .flash_run(slot)
Errors
    Refused (a setting the encoders refuse), LinkError (a failed
    conversation: .host, .port, .cause), LaserFileError (a missing or
    unreadable file is also FileNotFoundError or PermissionError),
    DecodeError; JournalWarning, ControllerWarning.
Version
    __version__, the version of the whole tool.

Modes are "const", "dds-scan" and "dac-scan"; frequencies in MHz, times in
ms. Calls may come from many threads: the core is used by one call at a time
and the interpreter lock is released while it works. The module prints
nothing.

Example:
    import orvendel
    cooler = orvendel.read_laser_file("examples/demo.laser")[0]
    print(orvendel.plan(cooler, "const", 3000)["lock"])
    orvendel.Controller(cooler).ram_load("const", 3000)
)";

} // namespace

// The body runs once, on import. The name given here must match the built extension's file name,
// because Python looks for an init function of that name.
PYBIND11_MODULE(orvendel, m) {
    m.doc() = kModuleDoc;
    // The project's version, as `orvendel --version` and `orvendelctl --version` tell it.
    m.attr("__version__") = ORVENDEL_VERSION;
    // The exception classes come first, so they exist before anything that may raise them is
    // bound. Laser precedes the calls documented as taking one: pybind11 composes signature texts
    // while binding, and a type not yet registered would appear there under its C++ name.
    defineErrors(m);
    bindLasers(m);
    bindCommands(m);
    bindController(m);
}
