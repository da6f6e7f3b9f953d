#pragma once

// The user's function of several variables as an engine routine sees it: a
// function of `count` points of d coordinates each, laid out one point
// after another (the columns of a column-major d x count matrix), writing
// the values of each point one point after another.
//
// A Python callable is called once per point with a fresh float64 NumPy
// array of shape (d,), which it may keep; a vectorized one is called once
// per batch with a fresh array of shape (d, count) whose columns are the
// points. It returns a real number (shape (count,) vectorized), or, for a
// function with m values, an array-like of shape (m,) ((m, count)). A
// compiled C function `double f(int d, const double *x)`, as a ctypes
// function object or an object exposing one as its `ctypes` attribute, is
// called through its pointer with the interpreter lock released; a ctypes
// callback of that type is called as the Python function it wraps.

#include "pybind11.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "batch_bridge.hpp"
#include "vector_batch_function.hpp"

namespace orvane::bindings {

// What f returns at a point: a real number, or an array of `size` values.
struct ValueShape {
    bool array = false;
    std::size_t size = 1;
};

// f's values at the one point x, an array-like of any length: for a
// routine that learns the number of f's values from its first evaluation.
std::vector<double> values_at(const py::object& f, const std::vector<double>& x, bool vectorized);

using CompiledPointsPointer = double (*)(int, const double*);

// Whether a ctypes function takes (c_int, POINTER(c_double)) and returns c_double.
bool takes_points(const py::module_& ctypes, const py::object& function);

// A ctypes callback of that type, as a function of a float64 array of shape
// (d,): `callback`, the Python function it wraps, called with d and a pointer
// to the array's data, as ctypes would call it, but with its exceptions (Ctrl-C's
// included) reaching the caller instead of being printed and dropped.
py::object points_callback(py::object callback, std::size_t dimension);

// A Python f of several variables may be a builtin (max, numpy.sum) that never
// reaches the interpreter loop where signals are noticed.
inline constexpr std::uint32_t python_signal_interval = 64;

class PythonPointsBatch {
public:
    PythonPointsBatch(py::object f, std::size_t dimension, ValueShape shape, bool vectorized, DomainErrors domain_errors)
        : f_(std::move(f)), dimension_(dimension), shape_(shape), vectorized_(vectorized), domain_errors_(domain_errors) {}

    void operator()(const double* points, double* values, std::size_t count) const;

private:
    void one_call(const double* points, double* values, std::size_t count) const;

    py::object f_;
    std::size_t dimension_;
    ValueShape shape_;
    bool vectorized_;
    DomainErrors domain_errors_;
    mutable SignalClock signals_{python_signal_interval};
};

class CompiledPointsBatch {
public:
    CompiledPointsBatch(CompiledPointsPointer function, std::size_t dimension)
        : function_(function), dimension_(static_cast<int>(dimension)) {}

    void operator()(const double* points, double* values, std::size_t count) const;

private:
    CompiledPointsPointer function_;
    int dimension_;
    mutable SignalClock signals_{compiled_signal_interval};
};

// Calls routine(function) with f made into a VectorBatchFunction of `dimension`
// coordinates and returns what it returns; f is tested first. A compiled f
// runs without the interpreter lock (real-number values only).
template <class Routine>
auto with_points_function(const py::object& f, std::size_t dimension, ValueShape shape, bool vectorized,
                          DomainErrors domain_errors, Routine&& routine) {
    if (PyCallable_Check(f.ptr()) == 0) {
        throw_type_error_not_callable(f);
    }
    py::object python = f;
    if (!vectorized && !shape.array) {
        if (const auto found = ctypes_function(f, takes_points)) {
            if (found->callback) {
                python = points_callback(found->callback, dimension);
            } else if (found->address == nullptr) {
                throw py::type_error("f is a ctypes function with a null pointer");
            } else {
                const CompiledPointsBatch batch(reinterpret_cast<CompiledPointsPointer>(found->address), dimension);
                py::gil_scoped_release released;
                return routine(VectorBatchFunction(std::cref(batch)));
            }
        }
    }
    const PythonPointsBatch batch(python, dimension, shape, vectorized, domain_errors);
    return routine(VectorBatchFunction(std::cref(batch)));
}

}  // namespace orvane::bindings
