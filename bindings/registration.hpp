#pragma once

#include "pybind11.hpp"

// One function per subsystem adds its entries to the module, in the order
// the module lists them.
namespace orvane::bindings {

void register_differentiation(py::module_& m);
void register_integration(py::module_& m);
void register_limits(py::module_& m);
void register_series(py::module_& m);

}  // namespace orvane::bindings
