// Calling the core from a binding: the interpreter lock is let go first, so
// that other Python threads run while this one works or waits for the
// network, and taken back once the session has ended.
#pragma once

#include "python/src/core_session.h"

#include <pybind11/pybind11.h>

// Runs f(session) with the interpreter lock released. f must not touch
// Python objects.
template <typename F> auto inCore(F &&f) {
    const pybind11::gil_scoped_release nogil;
    CoreSession session;
    return f(session);
}
