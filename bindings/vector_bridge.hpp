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
// called through its pointer with the interpreter lock released.

#include "pybind11.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "batch_bridge.hpp"

namespace orvane::bindings {

using PointsFunction = std::function<void(const double* points, double* values, std::size_t count)>;

// What f returns at a point: a real number, or an array of `size` values.
struct ValueShape {
    bool array = false;
    std::size_t size = 1;
};

// f's values at the one point x, an array-like of any length: for a
// routine that learns the number of f's values from its first evaluation.
std::vector<double> values_at(const py::object& f, const std::vector<double>& x, bool vectorized);

using CompiledPointsPointer = double (*)(int, const double*);

// The C function behind f when it is a compiled double(int, const double *).
std::optional<CompiledPointsPointer> as_compiled_points_function(const py::object& f);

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
    mutable std::size_t since_check_ = 0;
};

class CompiledPointsBatch {
public:
    CompiledPointsBatch(CompiledPointsPointer function, std::size_t dimension)
        : function_(function), dimension_(static_cast<int>(dimension)) {}

    void operator()(const double* points, double* values, std::size_t count) const;

private:
    CompiledPointsPointer function_;
    int dimension_;
    mutable std::size_t since_check_ = 0;
};

// Calls routine(function) with f made into a PointsFunction of `dimension`
// coordinates and returns what it returns; f is tested first. A compiled f
// runs without the interpreter lock (real-number values only).
template <class Routine>
auto with_points_function(const py::object& f, std::size_t dimension, ValueShape shape, bool vectorized,
                          DomainErrors domain_errors, Routine&& routine) {
    if (PyCallable_Check(f.ptr()) == 0) {
        throw_type_error_not_callable(f);
    }
    if (!vectorized && !shape.array) {
        if (const auto compiled = as_compiled_points_function(f)) {
            const CompiledPointsBatch batch(*compiled, dimension);
            py::gil_scoped_release released;
            return routine(PointsFunction(std::cref(batch)));
        }
    }
    const PythonPointsBatch batch(f, dimension, shape, vectorized, domain_errors);
    return routine(PointsFunction(std::cref(batch)));
}

}  // namespace orvane::bindings
