#pragma once

#include <complex>
#include <cstddef>
#include <functional>

namespace orvane {

// The function a precise routine evaluates, handed the points of one step
// at a time: it writes f(points[i]) to values[i] for i < count, in order.
// Routines ask for as many points at once as their method allows, so that a
// vectorized f runs one array operation per step; a plain f is evaluated
// point by point in the order given.
using BatchFunction = std::function<void(const double* points, double* values, std::size_t count)>;

// The same for an f analytic near the real line, called at complex points.
using ComplexBatchFunction =
    std::function<void(const std::complex<double>* points, std::complex<double>* values, std::size_t count)>;

}  // namespace orvane
