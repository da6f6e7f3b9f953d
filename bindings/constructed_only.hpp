#pragma once

// Python can make an instance of a bound class with __new__ alone
// (PowerSeries.__new__(PowerSeries)), and pybind11 then hands its methods
// raw memory that no constructor ever ran on: a PowerSeries whose
// coefficient vector is garbage, a LimitResult of uninitialised doubles.
// The casters below refuse such an instance with TypeError instead. They
// refuse None too, which pybind11 would hand to a method bound by member
// pointer as a null self (PowerSeries.__call__(None, 0.5)).
// Included by the binding files that register these types, before any use.

#include "pybind11.hpp"

#include <string>
#include <typeinfo>

#include "limits/fixed.hpp"
#include "series/fixed.hpp"

namespace orvane::bindings {

template <typename T>
struct constructed_only_caster : pybind11::detail::type_caster_base<T> {
    bool load(pybind11::handle source, bool convert) {
        if (source.is_none()) {
            return false;
        }
        const auto* type = pybind11::detail::get_type_info(typeid(T));
        if (PyObject_TypeCheck(source.ptr(), type->type) != 0) {
            auto* instance = reinterpret_cast<pybind11::detail::instance*>(source.ptr());
            if (!instance->get_value_and_holder(type).holder_constructed()) {
                throw pybind11::type_error(std::string(type->type->tp_name) +
                                           " object was made by __new__ without __init__");
            }
        }
        return pybind11::detail::type_caster_base<T>::load(source, convert);
    }
};

}  // namespace orvane::bindings

namespace pybind11::detail {

template <>
struct type_caster<orvane::Limits::Direction>
    : orvane::bindings::constructed_only_caster<orvane::Limits::Direction> {};

template <>
struct type_caster<orvane::Limits::LimitResult>
    : orvane::bindings::constructed_only_caster<orvane::Limits::LimitResult> {};

template <>
struct type_caster<orvane::Series::PowerSeries>
    : orvane::bindings::constructed_only_caster<orvane::Series::PowerSeries> {};

}  // namespace pybind11::detail
