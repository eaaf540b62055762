/*
 * Defines the module's exceptions and warnings as Python classes and raises them from C++.
 * defineErrors runs the class source inside the module; the other functions look a class up by
 * name on the imported orvendel module when they need it, so defineErrors must have run before.
 * The raise functions never return, while the warn functions normally do. All of them work on
 * Python objects and so need the interpreter lock.
 */
#include "python/src/errors.h"

#include "app/core/message_text.h"

#include <cerrno>
#include <pybind11/eval.h>
#include <pybind11/stl.h>

namespace py = pybind11;

namespace {

// Plain Python classes, so that scripts can catch, build and inspect them
// like any other exception.
constexpr char kErrorClasses[] = R"PY(
class Refused(ValueError):
    """A setting or command the controller's encoders refuse; nothing was sent.

    messages: the texts the panel's review shows, in the order recorded
        (each exactly as the system words it, line break included).
    fields: one dict per refused value: "field" (mode, freq, endFreq,
        scanTime, cpSetting1..3, list; "" when no value carries it),
        "message" (without a line break, as plan() gives it) and "range"
        (what would pass, in words).
    """

    def __init__(self, messages, fields=()):
        self.messages = list(messages)
        self.fields = list(fields)
        super().__init__("; ".join(m.rstrip("\n") for m in self.messages))


class LinkError(Exception):
    """The connection, a write or the close of a conversation failed.

    code: the action's error sum (the write's and the close's results
        added, each 0 or a negative TCP error code), as the panel goes by.
    lines: the lines the panel would print, in order, each with its line
        break; the module itself prints nothing.
    host, port: the controller's address; name: the laser's name.
    cause: why, as the operating system told the link: "connection
        refused", "timed out after 1000 ms", "host not found", "reset by
        the controller after 12 of 30 bytes", ...

    str() is "NAME HOST:PORT: CAUSE", then the lines.
    """

    def __init__(self, code, lines, host="", port=0, cause="", name=""):
        self.code = code
        self.lines = list(lines)
        self.host = host
        self.port = port
        self.cause = cause
        self.name = name
        address = f"{host}:{port}"
        lead = f"{name} {address}" if name else address
        text = "".join(self.lines).rstrip("\n")
        super().__init__(f"{lead}: {cause}\n{text}" if cause else text)


class LaserFileError(Exception):
    """A laser file that cannot be read or written.

    path: the file. problems: one line per fault found. A file that is
    missing raises LaserFileNotFoundError, one that may not be read
    LaserFilePermissionError: both are LaserFileErrors and, as well, the
    standard FileNotFoundError and PermissionError.
    """

    def __init__(self, path, problems):
        self.path = path
        self.problems = list(problems)
        super().__init__(path + ": " + "; ".join(self.problems))

    def __str__(self):
        return self.path + ": " + "; ".join(self.problems)


class _LaserFileOSError(LaserFileError):
    def __init__(self, path, problems, errno_value):
        import os
        LaserFileError.__init__(self, path, problems)
        self.errno = errno_value
        self.strerror = os.strerror(errno_value)
        self.filename = path


class LaserFileNotFoundError(_LaserFileOSError, FileNotFoundError):
    """A laser file that is not there (errno ENOENT)."""


class LaserFilePermissionError(_LaserFileOSError, PermissionError):
    """A laser file that may not be read (errno EACCES or EPERM)."""


class DecodeError(ValueError):
    """A byte stream that breaks off or holds what no command starts with.

    commands: the commands decoded before the fault, as decode() gives them.
    offset, what ("unknownOpcode", "markerAfterMarker" or "cutOff"), hex:
        where the fault lies and the bytes of the broken command.
    """

    def __init__(self, message, commands=(), offset=0, what="", hex=""):
        self.commands = list(commands)
        self.offset = offset
        self.what = what
        self.hex = hex
        super().__init__(message)


class JournalWarning(UserWarning):
    """The operator journal could not be written; the action went on."""


class ControllerWarning(UserWarning):
    """What an action showed of its controller's settings: a fault of the
    controller settings file (controllers.json), or a close that the default
    "ending" judged by what the controller's TCP stack showed alone, with the
    setting that would judge it otherwise."""
)PY";

// The class is fetched anew at each use, so no Python object is held in a C++ static that could
// outlive the interpreter. After the first import this is a lookup among the loaded modules.
py::object moduleAttr(const char *name) {
    return py::module_::import("orvendel").attr(name);
}

// The order matters: error_already_set takes over the Python error that is pending when it is
// constructed, so the error has to be set first. pybind11 hands it back to Python when the
// exception reaches the binding's edge. The type name must be the class the instance was made
// from.
[[noreturn]] void raise(const char *type, const py::object &instance) {
    PyErr_SetObject(moduleAttr(type).ptr(), instance.ptr());
    throw py::error_already_set();
}

} // namespace

void defineErrors(py::module_ &m) {
    // With the module's own dictionary as globals, each class statement leaves its class as an
    // attribute of the module, where moduleAttr finds it, and the classes take their __module__
    // from the module's name.
    py::exec(kErrorClasses, m.attr("__dict__"));
}

// One dict per refused value, in the order given; an empty vector gives an empty list. The keys
// are what scripts read from Refused.fields, so renaming one here breaks them and the class's
// description.
py::list refusalFields(const std::vector<PlanRefusal> &fields) {
    py::list out;
    for (const PlanRefusal &f : fields) {
        py::dict d;
        d["field"] = f.field;
        d["message"] = messageText(f.message);
        d["range"] = f.range;
        out.append(d);
    }
    return out;
}

void raiseRefused(const Refusal &refusal) {
    // The messages go over with their line breaks, and the class strips these only for its own
    // text: "a\n" and "b\n" stay so in messages, while str() gives "a; b".
    raise("Refused",
          moduleAttr("Refused")(py::cast(refusal.messages), refusalFields(refusal.fields)));
}

// The arguments are positional and must follow LinkError.__init__, where name comes last although
// it leads the text. Name A, host H, port 5000 and cause "host not found" give "A H:5000: host not
// found", then the lines on the next line; with an empty cause the text is the lines alone.
void raiseLinkError(const LinkFailure &failure) {
    raise("LinkError", moduleAttr("LinkError")(failure.code, py::cast(failure.lines), failure.host,
                                               failure.port, failure.cause, failure.name));
}

// The errno value picks the class, so that a script can catch a missing or forbidden file either
// as a LaserFileError or as Python's own FileNotFoundError or PermissionError.
void raiseLaserFileError(const std::string &path, const std::vector<std::string> &problems,
                         int error) {
    // The two classes for system errors take the errno as a third argument and derive strerror
    // from it.
    if (error == ENOENT)
        raise("LaserFileNotFoundError",
              moduleAttr("LaserFileNotFoundError")(path, py::cast(problems), error));
    if (error == EACCES || error == EPERM)
        raise("LaserFilePermissionError",
              moduleAttr("LaserFilePermissionError")(path, py::cast(problems), error));
    // Any other value, 0 included, ends here; this class takes no errno, so the number is not
    // passed on and the problems alone tell the cause.
    raise("LaserFileError", moduleAttr("LaserFileError")(path, py::cast(problems)));
}

// The dict must hold message, offset, what and hex; a missing key would surface as a KeyError
// instead of the DecodeError. The commands decoded before the fault travel along, so a script can
// still use them.
void raiseDecodeError(py::list commands, py::dict error) {
    raise("DecodeError", moduleAttr("DecodeError")(error["message"], commands, error["offset"],
                                                   error["what"], error["hex"]));
}

// A C++ function has no Python frame of its own, so the warning is attributed to the script line
// that called the module. Under Python's default filters the same text from the same line is shown
// once.
void warnJournal(const std::string &why) {
    py::module_::import("warnings").attr("warn")(why, moduleAttr("JournalWarning"));
}

// Returns normally unless the script's filters turn warnings into errors; then warn raises, and
// the exception leaves through the caller as error_already_set.
void warnController(const std::string &what) {
    py::module_::import("warnings").attr("warn")(what, moduleAttr("ControllerWarning"));
}
