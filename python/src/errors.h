// The module's exception and warning classes, and raising them from C++.
#pragma once

#include "python/src/core_calls.h"

#include <pybind11/pybind11.h>
#include <string>
#include <vector>

// Defines Refused, LinkError, LaserFileError (and its LaserFileNotFoundError
// and LaserFilePermissionError), DecodeError and JournalWarning in the module.
void defineErrors(pybind11::module_ &m);

[[noreturn]] void raiseRefused(const Refusal &refusal);
// A failed conversation as LinkError carries it.
struct LinkFailure {
    int code = 0;                   // the error sum
    std::vector<std::string> lines; // as printed, line breaks kept
    std::string name;               // the laser's name (UTF-8)
    std::string host;               // UTF-8
    int port = 0;
    std::string cause;
};
[[noreturn]] void raiseLinkError(const LinkFailure &failure);
// `error`: the errno behind a file that could not be opened (0: none, or the
// file was read and refused). ENOENT raises LaserFileNotFoundError, EACCES
// and EPERM LaserFilePermissionError, anything else LaserFileError.
[[noreturn]] void raiseLaserFileError(const std::string &path,
                                      const std::vector<std::string> &problems, int error = 0);
[[noreturn]] void raiseDecodeError(pybind11::list commands, pybind11::dict error);

// Tells a script, through Python's warnings, that the journal was not written.
void warnJournal(const std::string &why);
// Says what an action showed of its controller's settings (ControllerWarning).
void warnController(const std::string &what);

// The fields of a refusal as Python dicts: {"field", "message", "range"}.
pybind11::list refusalFields(const std::vector<PlanRefusal> &fields);
