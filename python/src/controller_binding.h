// Controller: one laser's controller, driven through the core's link.
#pragma once

#include <pybind11/pybind11.h>

void bindController(pybind11::module_ &m);
