// plan, build_ram_load, encode and decode.
#pragma once

#include "python/src/core_calls.h"

#include <pybind11/pybind11.h>

void bindCommands(pybind11::module_ &m);

// Commands as a list of bytes objects.
pybind11::list bytesList(const CommandBytes &commands);
