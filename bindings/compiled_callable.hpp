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

// Compiled code without the interpreter lock looks for Ctrl-C when `clock`
// says so, taking the lock back just long enough.
inline void check_signals_unlocked(SignalClock& clock) {
    if (clock.due()) {
        const pybind11::gil_scoped_acquire held;
        if (PyErr_CheckSignals() != 0) {
            throw pybind11::error_already_set();
        }
    }
}

// Any C function's address; cast back to its own type before a call.
using AnyFunctionPointer = void (*)();

// A ctypes function object found behind a callable.
struct CtypesFunction {
    pybind11::object function;   // keeps its code alive (a callback's thunk dies with it)
    pybind11::object callback;   // the Python function it calls, when it is a ctypes callback
    AnyFunctionPointer address;  // else the C code it calls; null when it points nowhere
};

// Whether a ctypes function object has the argument and result types a bridge calls.
using CtypesSignature = bool (*)(const pybind11::module_& ctypes, const pybind11::object& function);

// The ctypes function object behind `callable` (itself, or its `ctypes`
// attribute) when its types pass `signature` and it is not declared to call
// the Python API (ctypes then checks for errors itself); one with a null
// pointer whatever its types, since calling it would crash the process.
// Otherwise nothing, and `callable` is called from Python; an object that
// fails these questions is too, but an interrupt asked for meanwhile is not
// swallowed.
std::optional<CtypesFunction> ctypes_function(pybind11::handle callable, CtypesSignature signature);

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
