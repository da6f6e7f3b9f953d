#pragma once

// Float arguments and coefficient lists, read as pybind11 reads them except
// that Ctrl-C is never lost.
//
// pybind11's float caster clears whatever error __float__ or __index__
// raised and asks once more through float(). A KeyboardInterrupt that Ctrl-C
// raised inside a slow __float__ vanished that way, and the call went on
// with the second answer. Here an interrupt (an exception that is not an
// Exception, such as KeyboardInterrupt or SystemExit) raised by only one of
// the two attempts reaches the caller; an object that raises it on both is
// refused, as any object that cannot be read is.
//
// A list or an array of floats is read without entering the interpreter
// loop, so a long one also looks for Ctrl-C while it is read.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::bindings {

// Whether the Python error being raised is an interrupt.
inline bool interrupt_raised() {
    return PyErr_ExceptionMatches(PyExc_Exception) == 0;
}

}  // namespace orvane::bindings

namespace pybind11::detail {

template <>
class type_caster<double> {
public:
    PYBIND11_TYPE_CASTER(double, const_name("float"));

    bool load(handle source, bool convert) {
        if (!convert && PyFloat_Check(source.ptr()) == 0) {
            return false;
        }
        value = PyFloat_AsDouble(source.ptr());
        if (value != -1.0 || PyErr_Occurred() == nullptr) {
            return true;
        }
        // An interrupt is kept until the second attempt tells whether the
        // object raises it every time.
        std::optional<error_already_set> interrupt;
        if (orvane::bindings::interrupt_raised()) {
            interrupt.emplace();
        } else {
            PyErr_Clear();
        }
        if (!convert || PyNumber_Check(source.ptr()) == 0) {
            return false;
        }
        const auto retried = reinterpret_steal<object>(PyNumber_Float(source.ptr()));
        if (!retried) {
            const bool interrupted_again = orvane::bindings::interrupt_raised();
            if (interrupted_again && !interrupt) {
                throw error_already_set();
            }
            PyErr_Clear();
            if (interrupt && !interrupted_again) {
                throw *interrupt;
            }
            return false;
        }
        if (interrupt) {
            throw *interrupt;
        }
        value = PyFloat_AS_DOUBLE(retried.ptr());
        return true;
    }

    static handle cast(double source, return_value_policy /*policy*/, handle /*parent*/) {
        return PyFloat_FromDouble(source);
    }
};

// A coefficient list: pybind11's list caster with a look for Ctrl-C every
// 1024 items.
template <>
struct type_caster<std::vector<double>> : list_caster<std::vector<double>, double> {
    bool load(handle source, bool convert) {
        if (!isinstance<sequence>(source) || isinstance<bytes>(source) || isinstance<str>(source)) {
            return false;
        }
        const auto items = reinterpret_borrow<sequence>(source);
        value.clear();
        value.reserve(items.size());
        std::uint32_t read = 0;
        for (const auto item : items) {
            if ((++read & 1023U) == 0 && PyErr_CheckSignals() != 0) {
                throw error_already_set();
            }
            make_caster<double> number;
            if (!number.load(item, convert)) {
                return false;
            }
            value.push_back(cast_op<double&&>(std::move(number)));
        }
        return true;
    }
};

}  // namespace pybind11::detail
