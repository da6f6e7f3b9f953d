#pragma once

// The hot path of the library: every evaluation of a Python callable passes
// through PythonCallable::operator(). It makes one new float, one vectorcall
// with the argument on the stack, and takes exact floats without a cast.

#include <Python.h>

#include <pybind11/pybind11.h>

#include <utility>

namespace orvane::bindings {

class PythonCallable {
public:
    explicit PythonCallable(pybind11::object callable) : callable_(std::move(callable)) {}

    // The calling thread always holds the interpreter lock here: every entry
    // keeps it from argument conversion to result conversion.
    double operator()(double x) const {
        // Builtins such as math.sin never reach the interpreter loop, which
        // is where signals are otherwise noticed; without this a long
        // computation could not be stopped with Ctrl-C.
        if (PyErr_CheckSignals() != 0) {
            throw pybind11::error_already_set();
        }
        PyObject* argument = PyFloat_FromDouble(x);
        if (argument == nullptr) {
            throw pybind11::error_already_set();
        }
        // One free slot in front of the argument lets bound methods prepend
        // self without copying the argument vector.
        PyObject* stack[2] = {nullptr, argument};
        PyObject* result = PyObject_Vectorcall(callable_.ptr(), stack + 1,
                                               1 | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr);
        Py_DECREF(argument);
        if (result == nullptr) {
            throw pybind11::error_already_set();
        }
        if (PyFloat_CheckExact(result)) {
            const double value = PyFloat_AS_DOUBLE(result);
            Py_DECREF(result);
            return value;
        }
        return convert_result(pybind11::reinterpret_steal<pybind11::object>(result));
    }

private:
    // Anything but an exact float goes through pybind11's own float caster:
    // int, bool, __float__ and __index__ are accepted, anything else raises
    // "Unable to cast Python instance of type ...".
    static double convert_result(const pybind11::object& result) { return result.cast<double>(); }

    pybind11::object callable_;
};

}  // namespace orvane::bindings
