#pragma once

// Compiled callables: a C function of one double returning a double, handed
// over as a ctypes function object (ctypes.CFUNCTYPE(c_double, c_double)) or
// by any object whose class exposes one as its `ctypes` attribute, as the
// classes of functions compiled by a JIT do. Such a function is called
// through its pointer, without entering the interpreter.

#include <Python.h>

#include <pybind11/pybind11.h>

#include "signal_clock.hpp"

#include <cstdint>
#include <optional>
#include <utility>

namespace orvane::bindings {

using CFunctionPointer = double (*)(double);

// The most evaluations of a fast compiled function between two looks for
// Ctrl-C.
inline constexpr std::uint32_t compiled_signal_interval = 4096;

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
        // here, by the clock.
        if (signals_.due() && PyErr_CheckSignals() != 0) {
            throw pybind11::error_already_set();
        }
        return function_(x);
    }

private:
    CFunctionPointer function_;
    pybind11::object owner_;
    mutable SignalClock signals_{compiled_signal_interval};
};

// The ctypes function object behind `callable`: itself, or its `ctypes`
// attribute (whatever its signature), or nothing.
std::optional<pybind11::object> ctypes_function_of(pybind11::handle callable);

// Whether a ctypes function's type says that it calls the Python API (it is
// then left to ctypes, which checks for a Python error after each call).
bool calls_python(const pybind11::object& function);

// How the bridge calls a callable: through the pointer of its compiled C
// double(double) function, or from Python. A ctypes callback around a Python
// function is called as that Python function: through its pointer, ctypes
// would print its exceptions (Ctrl-C's too) and return an unset value.
struct CallRoute {
    std::optional<CompiledCallable> compiled;
    pybind11::object python;  // when not compiled: the callable, or the callback's function
};

CallRoute route_of(pybind11::handle callable);

}  // namespace orvane::bindings
