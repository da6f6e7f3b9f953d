#pragma once

#include "pybind11.hpp"

#include "estimate.hpp"

// The precise tier's extension module: one function per subsystem adds its
// entries. The Python package orvane.precise wraps each entry with its
// keywords, defaults, docstring and result type, and turns a shortfall into
// its warning.
namespace orvane::bindings {

void register_precise_integration(py::module_& m);
void register_precise_series(py::module_& m);
void register_precise_differentiation(py::module_& m);
void register_precise_limits(py::module_& m);
void register_precise_sums(py::module_& m);
void register_precise_weighted(py::module_& m);

// A shortfall as the package reads it: None or its name.
py::object shortfall_name(Shortfall shortfall);

// An Estimate as the package reads it: (value, error, evaluations,
// shortfall), the shortfall being None or its name.
py::tuple estimate_tuple(const Estimate& estimate);

}  // namespace orvane::bindings
