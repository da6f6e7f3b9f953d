#pragma once

// Included first by every binding file, so that each translation unit sees
// the same caster for RealFunction.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <functional>
#include <optional>

// Before anything that converts a double.
#include "number_casters.hpp"

#include "callable_bridge.hpp"
#include "compiled_callable.hpp"
#include "real_function.hpp"

namespace py = pybind11;

namespace pybind11::detail {

// A Python callable becomes a RealFunction evaluated by a PythonCallable
// that owns one reference to it; None becomes the empty RealFunction, whose
// evaluation raises. Written by hand instead of taking pybind11's
// std::function caster, whose tuple-based call and generic result cast cost
// more than the callable itself.
//
// A compiled C function (see compiled_callable.hpp) is called through its
// pointer instead.
//
// The evaluator lives in the caster, which lives exactly as long as the
// call it converts arguments for; the RealFunction only refers to it, which
// std::function stores in place instead of allocating.
template <>
struct type_caster<orvane::RealFunction> {
    PYBIND11_TYPE_CASTER(orvane::RealFunction, const_name("Callable[[float], float]"));

    bool load(handle source, bool /*convert*/) {
        if (source.is_none()) {
            value = nullptr;
            return true;
        }
        if (PyCallable_Check(source.ptr()) == 0) {
            return false;
        }
        auto route = orvane::bindings::route_of(source);
        if (route.compiled) {
            compiled_ = std::move(route.compiled);
            value = std::cref(*compiled_);
            return !compiled_->points_nowhere();
        }
        callable_.emplace(std::move(route.python));
        value = std::cref(*callable_);
        return true;
    }

private:
    std::optional<orvane::bindings::PythonCallable> callable_;
    std::optional<orvane::bindings::CompiledCallable> compiled_;
};

}  // namespace pybind11::detail
