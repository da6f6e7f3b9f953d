#pragma once

// The precise tier's results, bound as read-only classes of _orvane_precise
// that the package orvane.precise reads by field name and turns into its own
// result types. None can be made from Python, and one made by __new__ alone
// is refused as the fixed module's classes are.

#include "pybind11.hpp"

#include "constructed_only.hpp"
#include "estimate.hpp"
#include "limits/precise.hpp"
#include "series/precise.hpp"

namespace orvane::bindings {

void register_precise_results(py::module_& m);

}  // namespace orvane::bindings

namespace pybind11::detail {

template <>
struct type_caster<orvane::Estimate> : orvane::bindings::constructed_only_caster<orvane::Estimate> {};

template <>
struct type_caster<orvane::PreciseLimits::SideLimit>
    : orvane::bindings::constructed_only_caster<orvane::PreciseLimits::SideLimit> {};

template <>
struct type_caster<orvane::PreciseLimits::Limit>
    : orvane::bindings::constructed_only_caster<orvane::PreciseLimits::Limit> {};

template <>
struct type_caster<orvane::PreciseSeries::Taylor>
    : orvane::bindings::constructed_only_caster<orvane::PreciseSeries::Taylor> {};

}  // namespace pybind11::detail
