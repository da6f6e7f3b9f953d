#pragma once

// The hot path of the library: every evaluation of a Python callable passes
// through PythonCallable::operator(). Its cost is held to that of the call
// itself: one vectorcall with the argument on the stack, the argument float
// reused while nobody else holds it, floats, their subclasses and small ints
// read without a cast, and pending signals checked every few dozen
// evaluations, or every one when f is slow.

#include <Python.h>

#include <pybind11/pybind11.h>

#include "interpreter_internals.hpp"
#include "number_casters.hpp"
#include "signal_clock.hpp"

#include <cstdint>
#include <string>
#include <utility>

namespace orvane::bindings {

// A result of f that is no real number, with pybind11's own cast error text:
// the fixed module raises it as pybind11 does (its contract), and the
// precise tier says in its own words what f returned.
class NonRealResult : public pybind11::cast_error {
public:
    explicit NonRealResult(pybind11::object result)
        : pybind11::cast_error(cast_error_text(result)), result_(std::move(result)) {}

    const pybind11::object& result() const { return result_; }

private:
    static std::string cast_error_text(const pybind11::handle result) {
        const std::string type(pybind11::str(pybind11::type::handle_of(result)));
#if defined(PYBIND11_DETAILED_ERROR_MESSAGES)
        const std::string tail = " to C++ type '" + pybind11::type_id<double>() + "'";
#else
        const std::string tail =
            " to C++ type '?' (#define PYBIND11_DETAILED_ERROR_MESSAGES or compile in debug mode for details)";
#endif
        return "Unable to cast Python instance of type " + type + tail;
    }

    pybind11::object result_;
};

class PythonCallable {
public:
    explicit PythonCallable(pybind11::object callable) : callable_(std::move(callable)) {}

    // The calling thread always holds the interpreter lock here: every entry
    // keeps it from argument conversion to result conversion.
    double operator()(double x) const {
        // Builtins such as math.sin never reach the interpreter loop, which
        // is where signals are otherwise noticed; without this a long
        // computation could not be stopped with Ctrl-C. A check costs about
        // a tenth of a fast evaluation, so it is made at most every 64th.
        if (signals_.due() && PyErr_CheckSignals() != 0) {
            throw pybind11::error_already_set();
        }
        PyObject* argument = argument_for(x);
        // One free slot in front of the argument lets bound methods prepend
        // self without copying the argument vector.
        PyObject* stack[2] = {nullptr, argument};
        PyObject* result = PyObject_Vectorcall(callable_.ptr(), stack + 1,
                                               1 | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr);
        if (result == nullptr) {
            throw pybind11::error_already_set();
        }
        if (PyFloat_CheckExact(result)) {
            const double value = PyFloat_AS_DOUBLE(result);
            Py_DECREF(result);
            return value;
        }
        return convert_result(result);
    }

private:
    // A float that only this wrapper references cannot be observed by
    // anyone, so its value may be overwritten in place instead of freeing
    // it and allocating the next. A callable that keeps its argument (in a
    // list, say) raises the count and gets a fresh float every time.
    PyObject* argument_for(double x) const {
        PyObject* held = argument_.ptr();
        if (held != nullptr && Py_REFCNT(held) == 1) {
            internals::set_float_value(held, x);
            return held;
        }
        argument_ = pybind11::reinterpret_steal<pybind11::object>(PyFloat_FromDouble(x));
        if (!argument_) {
            throw pybind11::error_already_set();
        }
        return argument_.ptr();
    }

    // Results other than floats. Ints (exactly) are read without making a
    // float, those of one digit (below 2**30 in size) in place. Float
    // subclasses (numpy.float64 among them) hold their value where a float
    // does, and the float conversion reads it from there too. Everything
    // else that float() takes from numbers (bool, __float__, __index__) goes
    // through the interpreter's own conversion, once. An interrupt it raises
    // (KeyboardInterrupt from Ctrl-C inside a slow __float__) reaches the
    // caller; any other error means the result is no number.
    static double convert_result(PyObject* result) {
        if (PyLong_CheckExact(result) && internals::is_one_digit_int(result)) {
            const double value = internals::one_digit_int_value(result);
            Py_DECREF(result);
            return value;
        }
        if (PyFloat_Check(result)) {
            const double value = PyFloat_AS_DOUBLE(result);
            Py_DECREF(result);
            return value;
        }
        const auto owned = pybind11::reinterpret_steal<pybind11::object>(result);
        const double value = PyLong_CheckExact(result) ? PyLong_AsDouble(result) : PyFloat_AsDouble(result);
        if (value == -1.0 && PyErr_Occurred() != nullptr) {
            if (interrupt_raised()) {
                throw pybind11::error_already_set();
            }
            PyErr_Clear();
            throw NonRealResult(owned);
        }
        return value;
    }

    pybind11::object callable_;
    mutable pybind11::object argument_;
    mutable SignalClock signals_{64};
};

}  // namespace orvane::bindings
