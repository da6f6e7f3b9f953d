#pragma once

// A function of d variables as the precise routines see it: a
// VectorBatchFunction. A Python callable is called point by point with a
// float64 array of shape (d,); a vectorized one gets each step's points as
// the columns of one array of shape (d, k) and returns shape (k,); a
// compiled one, `double f(int n, const double *x)` as a ctypes function (or
// the `ctypes` attribute of a JIT-compiled function, or a
// scipy.LowLevelCallable of that signature), is called through its pointer
// with the interpreter lock released, so that threads run side by side.

#include "pybind11.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "vector_batch_function.hpp"

namespace orvane::bindings {

using VectorFunctionPointer = double (*)(int, const double*);

// The C function behind `f`, or nothing when it is not one of the compiled
// kinds above. A null pointer is refused with TypeError.
std::optional<VectorFunctionPointer> as_compiled_vector_function(const py::handle& f);

class CompiledPoints {
public:
    CompiledPoints(VectorFunctionPointer function, std::size_t dimension)
        : function_(function), dimension_(dimension) {}

    void operator()(const double* points, double* values, std::size_t count) const;

private:
    VectorFunctionPointer function_;
    std::size_t dimension_;
    mutable std::size_t since_check_ = 0;
};

class PythonPoints {
public:
    PythonPoints(py::object callable, std::size_t dimension) : callable_(std::move(callable)), dimension_(dimension) {}

    void operator()(const double* points, double* values, std::size_t count) const;

private:
    py::object callable_;
    std::size_t dimension_;
    mutable py::object argument_;  // reused while nobody else holds it
    mutable std::uint32_t evaluations_ = 0;
};

class VectorizedPoints {
public:
    VectorizedPoints(py::object callable, std::size_t dimension) : callable_(std::move(callable)), dimension_(dimension) {}

    void operator()(const double* points, double* values, std::size_t count) const;

private:
    py::object callable_;
    std::size_t dimension_;
};

// Calls routine(batch) with f made into a VectorBatchFunction of
// `dimension` variables, and returns what it returns. f is tested before
// anything is evaluated.
template <class Routine>
auto with_vector_function(const py::object& f, std::size_t dimension, bool vectorized, Routine&& routine) {
    // A LowLevelCallable is compiled but not callable from Python.
    if (const auto compiled = vectorized ? std::nullopt : as_compiled_vector_function(f)) {
        const CompiledPoints batch(*compiled, dimension);
        py::gil_scoped_release released;
        return routine(VectorBatchFunction(std::cref(batch)));
    }
    if (PyCallable_Check(f.ptr()) == 0) {
        throw py::type_error("f must be callable, not " +
                             std::string(py::str(py::type::handle_of(f).attr("__name__"))));
    }
    if (vectorized) {
        const VectorizedPoints batch(f, dimension);
        return routine(VectorBatchFunction(std::cref(batch)));
    }
    const PythonPoints batch(f, dimension);
    return routine(VectorBatchFunction(std::cref(batch)));
}

}  // namespace orvane::bindings
