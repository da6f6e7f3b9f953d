#pragma once

#include "pybind11.hpp"

// The fixed module _orvane_core: one function per subsystem adds its
// entries, in the order the module lists them.
namespace orvane::bindings {

void register_differentiation(py::module_& m);
void register_integration(py::module_& m);
void register_limits(py::module_& m);
void register_series(py::module_& m);

}  // namespace orvane::bindings
