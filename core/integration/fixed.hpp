#pragma once

#include <string_view>

#include "../real_function.hpp"

// Quadrature of f over [a, b]. Nothing requires a < b: a > b gives the
// oriented (negated) integral. Non-finite values are not tested; they flow
// into the result. Counts n <= 0 are rejected before any evaluation.
namespace orvane::Integration {

// Composite trapezoidal rule on n subintervals: n + 1 evaluations, at a, b,
// then the interior points in increasing order.
double trapezoidal(const RealFunction& f, double a, double b, int n);

// Composite Simpson rule; an odd n is raised to n + 1 (so 2^31 subintervals
// are possible). Evaluates a, b, then the interior points in increasing order.
double simpson(const RealFunction& f, double a, double b, int n);

// Composite Simpson 3/8 rule on 3 * floor(n / 3) subintervals, at least 3.
double simpson38(const RealFunction& f, double a, double b, int n);

// Composite five-point Gauss-Legendre rule on n equal panels: 5n evaluations.
double gauss_legendre(const RealFunction& f, double a, double b, int n);

// The five-point rule on one panel [lo, hi], nodes in the order centre,
// inner pair (upper first), outer pair (upper first). No argument tests.
double gauss_legendre_panel(const RealFunction& f, double lo, double hi);

// Romberg integration: trapezoid rows with 1, 2, 4, ... panels refined by
// Richardson extrapolation, stopping when two successive diagonal entries
// differ by less than tol, or after max_iter rows. Only two rows are kept,
// a NaN diagonal entry ends the walk, and at most romberg_row_cap rows are
// computed whatever max_iter asks for. max_iter < 0 fails as sizing a
// container fails (std::length_error); max_iter == 0 is an invalid argument.
double romberg(const RealFunction& f, double a, double b, int max_iter, double tol);

// Rows beyond this many would each cost more than a million evaluations:
// 21 rows end after 2^20 + 1 evaluations.
inline constexpr int romberg_row_cap = 21;

// Adaptive Simpson quadrature, depth first and left before right, to an
// absolute tolerance tol (tol must be > 0; NaN is rejected) and a depth
// limit max_depth. Bounded work: an interval whose Simpson estimates are
// NaN is not split, no interval is split once quad_evaluation_budget
// evaluations are spent (pending intervals are then accepted as they are),
// and the depth never exceeds quad_depth_cap.
double quad(const RealFunction& f, double a, double b, double tol, int max_depth);

// Evaluations after which quad stops splitting.
inline constexpr long long quad_evaluation_budget = 2'000'000;

// Below this many halvings no interval of doubles can shrink further
// (2^1025 * 2^-2200 is far below the smallest subnormal), so deeper
// recursion would only repeat zero-width intervals.
inline constexpr int quad_depth_cap = 2200;

// Integrates with a method chosen by its exact name: "simpson"/"simps",
// "trapezoidal"/"trapz", "simpson38", "gauss"/"gauss_legendre", or
// "romberg" (n is then the row limit and tol is 1e-10). Any other name is
// an invalid argument, reported before n is looked at.
double integrate(const RealFunction& f, double a, double b, std::string_view method, int n);

}  // namespace orvane::Integration
