/*
 * Gives Python the Controller class: its two constructors make a ControllerCore, from a Laser or
 * from a laser file, and the methods run their actions on it. An action reads its Python arguments
 * first, releases the interpreter lock for the core call alone, and holds the lock again before it
 * touches a Python object. The core reports through an ActionOutcome instead of throwing; settle
 * turns that into warnings and, for a refusal or a failure, into a raised exception. Code after
 * settle therefore runs only for an action that was sent.
 */
#include "python/src/controller_binding.h"

#include "app/core/cp1252.h"
#include "python/src/commands_binding.h"
#include "python/src/controller_core.h"
#include "python/src/errors.h"
#include "python/src/laser_binding.h"
#include "python/src/python_messages.h"
#include "python/src/setting_args.h"

#include <filesystem>
#include <memory>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

namespace py = pybind11;

namespace {

// The ControllerCore holds the record by value, so a later change to the Python Laser does not
// reach a Controller already made from it.
std::unique_ptr<ControllerCore> fromLaser(const LaserRecord &laser, bool journal) {
    return std::make_unique<ControllerCore>(laser.record, laser.index, journal);
}

// The laser of a file named by its name or its index.
std::unique_ptr<ControllerCore> fromFile(const std::filesystem::path &path, const py::object &which,
                                         bool journal) {
    // The file is read here and not again: the controller keeps one record of this table, so a
    // later edit of the file reaches only a Controller made after it.
    LaserProperty table[LASER_COUNT] = {};
    readLaserTable(path.string(), table);
    // In Python bool is a subclass of int, so without the second test True would pick laser 1; as
    // it is, True is looked up by the name "True".
    if (py::isinstance<py::int_>(which) && !py::isinstance<py::bool_>(which)) {
        const long long index = which.cast<long long>();
        // Checked while still a long long, before the narrowing to int below. A negative index is
        // refused too: -1 does not count from the end as it would in a Python list.
        if (index < 0 || index >= LASER_COUNT)
            throw py::value_error(msg::python::laserIndexOutside(index));
        return std::make_unique<ControllerCore>(table[index], static_cast<int>(index), journal);
    }
    // Whatever is not an index is looked up by its str() text.
    const std::string name = py::str(which).cast<std::string>();
    std::string names;
    for (int i = 0; i < LASER_COUNT; ++i) {
        // The file's names are Windows-1252 bytes while the text from Python is UTF-8, so a name
        // with an accented letter matches only after this conversion. The comparison is exact, and
        // of two lasers with the same name the lower index wins.
        const std::string own = cp1252ToUtf8(laserText(table[i].name));
        if (own == name)
            return std::make_unique<ControllerCore>(table[i], i, journal);
        // Gathers the names passed over for the error text: A and B become "A", "B", each in its
        // quotes. The list is complete only when no name matched, which is the one case that uses
        // it.
        names += (i > 0 ? ", \"" : "\"") + own + "\"";
    }
    // Reached only after every entry was compared, so the message can show all the names the file
    // offers.
    throw py::value_error(msg::python::noLaserNamed(name, path.string(), names));
}

// Tells the journal's trouble, then the action's.
void settle(const ActionOutcome &out) {
    // The warnings come before the raises because a raise leaves this function; the other way
    // round, a failed action would hide that its journal line is missing.
    if (out.journalWhy)
        warnJournal(*out.journalWhy);
    for (const std::string &note : out.notes)
        warnController(note);
    if (out.kind == ActionOutcome::Kind::Refused)
        raiseRefused(out.refusal);
    if (out.kind == ActionOutcome::Kind::Failed)
        raiseLinkError({out.errorSum, out.lines, out.delivery.name, out.delivery.host,
                        out.delivery.port, out.delivery.cause});
}

// Runs one RAM load and returns the commands written; when settle raises, the caller gets the
// exception and no list.
py::list ramLoad(ControllerCore &c, const py::object &mode, double freq, double endFreq,
                 double scanTime) {
    // Reads a Python object, so it has to stay ahead of the lock's release.
    const PlanSetting setting = settingFrom(c.index(), mode, freq, endFreq, scanTime);
    ActionOutcome out;
    {
        // The lock is taken again at the closing brace. Nothing in this block may touch Python,
        // and the outcome is declared outside it so that settle can read it afterwards.
        const py::gil_scoped_release nogil;
        out = c.ramLoad(setting);
    }
    settle(out);
    return bytesList(out.written);
}

// Shared by reset, flash_save and flash_run. Reset has no slot: its binding passes 0, which the
// core neither hands to the reset call nor journals.
void oneCommand(ControllerCore &c, OneCommand which, int slot) {
    ActionOutcome out;
    {
        const py::gil_scoped_release nogil;
        out = c.oneCommand(which, slot);
    }
    settle(out);
}

// For laser 2 named A this gives: <orvendel.Controller laser 2 "A" at HOST:PORT>, with ", no
// journal" before the closing bracket when journalling is off.
std::string reprOf(const ControllerCore &c) {
    const LaserProperty &r = c.record();
    return "<orvendel.Controller laser " + std::to_string(c.index()) + " \"" +
           cp1252ToUtf8(laserText(r.name)) + "\" at " + cp1252ToUtf8(laserText(r.host)) + ":" +
           std::to_string(r.port) + (c.journalOn() ? "" : ", no journal") + ">";
}

constexpr char kControllerDoc[] = R"(One laser's controller, driven as the panel drives it.

Controller(laser, journal=True) takes a Laser; Controller(path, laser,
journal=True) reads the laser file at path and takes the laser named so
(str) or at that index (int).

Every action is one conversation of the core's link: connect (at most
1000 ms), one write per command, then close and wait for the controller to
confirm that every byte reached it. A failed action raises LinkError with the
controller's host and port, the cause the operating system gave ("connection
refused", "timed out after 1000 ms", ...) and the lines the panel would print;
the module prints nothing. Each action is appended to the
operator journal ($XDG_DATA_HOME/orvendel/journal.jsonl) as the program
"python", unless journal=False; a journal that cannot be written is told
once through a JournalWarning and never stops an action. What counts as
confirmed is the controller's ending in $XDG_CONFIG_HOME/orvendel/controllers.json
({"HOST:PORT": {"ending": "acknowledged" | "close" | "reset"}}); a fault of
that file, and a close the default ending judged by acknowledgement alone,
are told through a ControllerWarning.

Threads may share a Controller or use several at once: the core's shared
state is used by one call at a time, and the interpreter lock is released
meanwhile.)";

} // namespace

// pybind11 tries the two constructors in the order defined here: a Laser as first argument fits
// the first, and a path fails there and goes on to the second.
void bindController(py::module_ &m) {
    py::class_<ControllerCore>(m, "Controller", kControllerDoc)
        .def(py::init(&fromLaser), py::arg("laser"), py::arg("journal") = true)
        .def(py::init(&fromFile), py::arg("path"), py::arg("laser"), py::arg("journal") = true)
        .def_property_readonly(
            "laser",
            [](const ControllerCore &c) {
                return LaserRecord{c.record(), c.index()};
            },
            "A copy of the laser this controller belongs to.")
        .def_property_readonly("journal", &ControllerCore::journalOn,
                               "Whether actions are journalled.")
        .def_property_readonly("journal_path", &ControllerCore::journalPath,
                               "The journal file the actions are appended to.")
        .def("ram_load", &ramLoad, py::arg("mode"), py::arg("freq_mhz"),
             py::arg("end_freq_mhz") = 0.0, py::arg("scan_time_ms") = 0.0,
             R"(RAM load: builds the setting's list exactly as the panel does and writes it
to the controller, which starts the sequence. Returns the commands written
(as build_ram_load gives them). Raises Refused (nothing sent) or LinkError.)")
        .def(
            "reset", [](ControllerCore &c) { oneCommand(c, OneCommand::Reset, 0); },
            "Resets the controller's DDS. Raises LinkError when it failed.")
        .def(
            "flash_save",
            [](ControllerCore &c, int slot) { oneCommand(c, OneCommand::FlashSave, slot); },
            py::arg("slot"),
            R"(Makes the controller save the sequence in its RAM (the last RAM load) into
flash slot 0..4. Raises Refused for another slot (nothing sent), LinkError
when it failed.)")
        .def(
            "flash_run",
            [](ControllerCore &c, int slot) { oneCommand(c, OneCommand::FlashRun, slot); },
            py::arg("slot"),
            R"(Makes the controller run the configuration stored in flash slot 0..4.
Raises Refused for another slot (nothing sent), LinkError when it failed.)")
        .def("__repr__", &reprOf);
}
