#pragma once

// Compiled callables: a C function of one double returning a double, handed
// over as a ctypes function object (ctypes.CFUNCTYPE(c_double, c_double)) or
// by any object whose class exposes one as its `ctypes` attribute, as the
// classes of functions compiled by a JIT do. Such a function is called
// through its pointer, without entering the interpreter.

#include <Python.h>

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace orvane::bindings {

using CFunctionPointer = double (*)(double);

class CompiledCallable {
public:
    // `owner` keeps the function's code alive (a ctypes callback's thunk
    // dies with its object) for as long as the call that uses it.
    CompiledCallable(CFunctionPointer function, pybind11::object owner)
        : function_(function), owner_(std::move(owner)) {}

    // A ctypes function object with a null pointer; it is refused as an
    // argument, since calling it would crash the process.
    bool points_nowhere() const { return function_ == nullptr; }

    CFunctionPointer function() const { return function_; }

    double operator()(double x) const {
        // Nothing here reaches the interpreter loop, so signals are checked
        // here, every 64th evaluation as for Python callables.
        if ((++evaluations_ & 63U) == 0 && PyErr_CheckSignals() != 0) {
            throw pybind11::error_already_set();
        }
        return function_(x);
    }

private:
    CFunctionPointer function_;
    pybind11::object owner_;
    mutable std::uint32_t evaluations_ = 0;
};

// The ctypes function object behind `callable`: itself, or its `ctypes`
// attribute (whatever its signature), or nothing.
std::optional<pybind11::object> ctypes_function_of(pybind11::handle callable);

// Whether a ctypes function's type says that it calls the Python API (it is
// then left to ctypes, which checks for a Python error after each call).
bool calls_python(const pybind11::object& function);

// The C function behind `callable`, or nothing when it is not a compiled
// double(double) function (then it is called as any Python callable).
std::optional<CompiledCallable> as_compiled_callable(pybind11::handle callable);

}  // namespace orvane::bindings
