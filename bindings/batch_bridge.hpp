#pragma once

// The user's function as the precise routines see it: a BatchFunction.
// A Python callable is called point by point through the same
// PythonCallable as the fixed module's; a vectorized one gets each step's
// points as one NumPy array; a compiled one is called through its pointer
// with the interpreter lock released, so that threads run side by side.

#include "pybind11.hpp"

#include <cstddef>
#include <string>
#include <utility>

#include "batch_function.hpp"

namespace orvane::bindings {

// A compiled function runs without the interpreter lock; every this many
// evaluations the lock is taken back just long enough to look for Ctrl-C.
inline constexpr std::size_t compiled_signal_interval = 4096;

class CompiledBatch {
public:
    explicit CompiledBatch(CFunctionPointer function) : function_(function) {}

    void operator()(const double* points, double* values, std::size_t count) const;

private:
    CFunctionPointer function_;
    mutable std::size_t since_check_ = 0;
};

class VectorizedBatch {
public:
    explicit VectorizedBatch(py::object callable) : callable_(std::move(callable)) {}

    void operator()(const double* points, double* values, std::size_t count) const;

private:
    py::object callable_;
};

[[noreturn]] void refuse_not_callable(py::handle f);
[[noreturn]] void refuse_result(const py::cast_error& error);

// Calls routine(batch) with f made into a BatchFunction, and returns what
// it returns. f is tested before anything is evaluated.
template <class Routine>
auto with_batch_function(const py::object& f, bool vectorized, Routine&& routine) {
    if (PyCallable_Check(f.ptr()) == 0) {
        refuse_not_callable(f);
    }
    if (vectorized) {
        const VectorizedBatch batch(f);
        return routine(BatchFunction(std::cref(batch)));
    }
    if (auto compiled = as_compiled_callable(f)) {
        if (compiled->points_nowhere()) {
            throw py::type_error("f is a ctypes function with a null pointer");
        }
        const CompiledBatch batch(compiled->function());
        py::gil_scoped_release released;
        return routine(BatchFunction(std::cref(batch)));
    }
    const PythonCallable callable(f);
    const auto pointwise = [&callable](const double* points, double* values, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            values[i] = callable(points[i]);
        }
    };
    try {
        return routine(BatchFunction(pointwise));
    } catch (const py::cast_error& error) {
        refuse_result(error);
    }
}

}  // namespace orvane::bindings
