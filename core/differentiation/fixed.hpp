#pragma once

#include "../real_function.hpp"

// Finite-difference derivatives at a point.
//
// Every routine evaluates f at a fixed list of points in a fixed order and
// combines the values by a fixed formula: no adaptivity, no error estimate,
// no guard against cancellation. A step h <= 0 is rejected before the first
// evaluation ("Step size h must be positive"); a NaN step is not (the
// comparison is false) and yields NaN.
namespace orvane::Differentiation {

// (f(x + h) - f(x - h)) / 2h. Evaluates x + h, x - h.
double first_derivative(const RealFunction& f, double x, double h);

// (f(x + h) - 2 f(x) + f(x - h)) / h^2. Evaluates x + h, x, x - h.
double second_derivative(const RealFunction& f, double x, double h);

// Central difference of order n with the widened step
// H = 2^((n - 1) / 2) h, divided by H^n. Evaluates the n + 1 points
// x + (n/2) H down to x - (n/2) H; order 0 returns f(x) without looking at h.
// The engine of the series routines, which pass their step unchanged.
double nth_derivative(const RealFunction& f, double x, int n, double h);

// (f(x + h) - f(x)) / h. Evaluates x + h, x.
double forward_difference(const RealFunction& f, double x, double h);

// (f(x) - f(x - h)) / h. Evaluates x, x - h.
double backward_difference(const RealFunction& f, double x, double h);

// One Richardson step on the central difference with steps h and h/2.
// Evaluates x + h, x - h, x + h/2, x - h/2.
double derivative_richardson(const RealFunction& f, double x, double h);

}  // namespace orvane::Differentiation
