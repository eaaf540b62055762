// The module's exception and warning classes, and raising them from C++.
#pragma once

#include "python/src/core_calls.h"

#include <pybind11/pybind11.h>
#include <string>
#include <vector>

// Defines Refused, LinkError, LaserFileError, DecodeError and JournalWarning
// in the module.
void defineErrors(pybind11::module_ &m);

[[noreturn]] void raiseRefused(const Refusal &refusal);
[[noreturn]] void raiseLinkError(int code, const std::vector<std::string> &lines);
[[noreturn]] void raiseLaserFileError(const std::string &path,
                                      const std::vector<std::string> &problems);
[[noreturn]] void raiseDecodeError(pybind11::list commands, pybind11::dict error);

// Tells a script, through Python's warnings, that the journal was not written.
void warnJournal(const std::string &why);

// The fields of a refusal as Python dicts: {"field", "message", "range"}.
pybind11::list refusalFields(const std::vector<PlanRefusal> &fields);
