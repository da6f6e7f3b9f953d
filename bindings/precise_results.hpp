#pragma once

// The precise tier's results as the package orvane.precise reads them: struct
// sequences of _orvane_precise (the interpreter's named tuples, as
// os.stat_result), whose fields read by name at the cost of a tuple item.
// The routines return the core's structs; the casters below convert them,
// so every conversion lives in precise_results.cpp.

#include "pybind11.hpp"

#include "estimate.hpp"
#include "limits/precise.hpp"
#include "series/precise.hpp"

namespace orvane::bindings {

// Adds the result types Estimate, SideLimit, Limit and Taylor to the module.
void register_precise_results(py::module_& m);

py::object to_python(const Estimate& estimate);
py::object to_python(const PreciseLimits::SideLimit& side);
py::object to_python(const PreciseLimits::Limit& limit);
py::object to_python(const PreciseSeries::Taylor& taylor);

// A caster that only converts to Python, through to_python.
template <typename T>
struct result_caster {
    PYBIND11_TYPE_CASTER(T, pybind11::detail::const_name("object"));

    bool load(pybind11::handle /*source*/, bool /*convert*/) { return false; }

    static pybind11::handle cast(const T& source, pybind11::return_value_policy /*policy*/, pybind11::handle /*parent*/) {
        return to_python(source).release();
    }
};

}  // namespace orvane::bindings

namespace pybind11::detail {

template <>
struct type_caster<orvane::Estimate> : orvane::bindings::result_caster<orvane::Estimate> {};

template <>
struct type_caster<orvane::PreciseLimits::SideLimit> : orvane::bindings::result_caster<orvane::PreciseLimits::SideLimit> {};

template <>
struct type_caster<orvane::PreciseLimits::Limit> : orvane::bindings::result_caster<orvane::PreciseLimits::Limit> {};

template <>
struct type_caster<orvane::PreciseSeries::Taylor> : orvane::bindings::result_caster<orvane::PreciseSeries::Taylor> {};

}  // namespace pybind11::detail
