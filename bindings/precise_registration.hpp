#pragma once

#include "pybind11.hpp"

#include "precise_results.hpp"

// The precise tier's extension module: one function per subsystem adds its
// entries, which return the result classes of precise_results.hpp. The
// Python package orvane.precise normalises every argument before it calls
// an entry, and wraps each with its keywords, defaults, docstring and result
// type, turning a shortfall into its warning.
namespace orvane::bindings {

void register_precise_integration(py::module_& m);
void register_precise_series(py::module_& m);
void register_precise_differentiation(py::module_& m);
void register_precise_limits(py::module_& m);

}  // namespace orvane::bindings
