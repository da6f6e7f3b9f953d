#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../batch_function.hpp"
#include "../direction.hpp"
#include "../estimate.hpp"

// Derivatives of any order at a point, with an error estimate.
//
// Method: Richardson extrapolation over a geometric sequence of steps,
// keeping the entry of the extrapolation table whose error estimate is
// smallest (C. J. F. Ridders, 1982, "Accurate computation of F'(x) and
// F'(x)F''(x)", Advances in Engineering Software 4(2)). Each step's basic
// difference quotient has its weights from Fornberg's recursion
// (B. Fornberg, 1988, "Generation of finite difference formulas on
// arbitrarily spaced grids", Mathematics of Computation 51(184)), on a
// stencil whose offsets are powers of two: x +- h, +-2h, +-4h, ... (and x
// for even orders), or h, 2h, 4h, ... on one side. Halving the step then
// reuses all but the innermost points, so each new step costs two
// evaluations (one on one side) at any order.
// One-sided orders above the fourth take n + 11 offsets at the Chebyshev
// points of the first kind of (0, h) instead, where interpolation is close
// to the best polynomial of its degree (L. N. Trefethen, 2013,
// "Approximation Theory and Approximation Practice", SIAM), accurate to
// h^11, with one extrapolation column and spans shrinking by 2^(1/2):
// halving would multiply the rounding by 2^n per step. Each step then costs
// n + 11 evaluations, its weights come from the points as rounded, and its
// spreads are scaled to mean what they mean for halving. Their weights
// carry some 10^4 times the rounding of n + 1 points', too much to tell an
// exact zero within the problem's scale: a result within its error of 0
// that misses rtol is asked again of n + 1 Chebyshev points and a full
// extrapolation table, and theirs is taken if it converges.
//
// The steps start at a size scaled to x (|x|, or 1 near zero when steps
// that small would drown the quotient in rounding) and halve from there.
// A step at which f returns NaN or an infinity, or raises a domain error
// that the caller maps to NaN, restarts the sequence from a much smaller
// step, so that a point near the edge of f's domain is approached from
// inside it.
//
// The error estimate of an entry is Ridders': the larger of its
// differences from the two entries it was extrapolated from, plus twice
// the rounding error that the table carries over from f's values (one unit
// in the last place of each value, a unit of the smallest normal's last
// place for values that underflow, or the noise that the table shows when
// it is larger: steps after the best one that fail to improve on it are
// dominated by f's noise, and their differences measure it; the table is
// then scored again with that noise). Quantised values (float32 results,
// values rounded to some decimals) agree exactly at small steps, where
// their quotients are multiples of the spacing over h^n, and show no noise:
// where every value's binary or shortest decimal form is coarser than 16
// units in its last place, with digits enough for a format (10 bits, 5
// decimals) that the first two steps' values already use (exact values of
// a polynomial at dyadic x and steps gain digits as the steps shrink), half
// the finest such spacing is each value's rounding. The winner is the entry with the
// smallest estimate among those that have settled (three digits or more),
// if any. The estimate bounds the true error once the extrapolation has
// entered its asymptotic range, which it normally has by the time the
// estimate is small. It can be too small when f has a singularity closer
// to x than the first steps (values far from their Taylor series can agree
// by chance, most often at orders above 6, whose few usable steps leave
// little to compare), or when f's noise is near its rounding and happens
// to cancel.
//
// The steps halve until the rounding of the next step alone would exceed
// the best estimate so far, or three steps in a row fail to improve a
// settled estimate while differing by no more than noise could explain
// (the noise floor of f's values), or the budget is spent; rtol only
// decides whether the result counts as converged. Steps that run out first
// (60 halvings, or steps near x's last place) mean the extrapolation did
// not converge: an infinite derivative, or a one-sided expansion in
// fractional powers (sqrt's at 0); the error then is at least the distance
// to the finest quotient. Central quotients give the mean of the two sides
// where the n-th derivative jumps at x (max(0, x)^2 at 0 for n = 2), and
// agree exactly; where f is even about x and n odd (or odd and n even) they
// are exactly 0, with a jump at x or not (|x|^3 at 0 for n = 3). The
// one-sided quotients of order n on the same points are compared, and a gap
// between them that does not shrink with the step makes the error at least
// half of it, with a divergence shortfall. A value within its error of 0
// whose error is below rtol times the problem's own scale (the largest |f|
// at the first step over its widest offset to the n-th power) is an exact
// zero and meets rtol, once a stricter test finds no jump: over three
// steps, the gap extrapolated to a zero step (J + c h + ... gives J twice)
// agrees with itself and stands near the gap, or it grows (an infinite
// derivative: cbrt at 0). A result about to meet rtol also has the
// derivatives below the n-th tested so, on the same points, without x: one
// that jumps (|x| at 0 for n = 3) means the n-th does not exist, and the
// error is infinite. A jump seen is asked again of up to six finer steps,
// and stands if they all see it (steps too large for a steep f, atan(10x)
// at 0, show one); the checks otherwise cost the levels they lack, a few
// evaluations for an exact zero. They need steps whose gap stands above rounding: a jump
// whose gap drowns in it goes unseen, and f's features narrower than the
// finest step can pass for one or hide one.
// Falling short of rtol is reported as a shortfall:
// roundoff (the noise floor came first), divergence (nothing settled, or
// the steps ran out: a jump, a pole, a kink, an infinite derivative),
// not_a_number (no step gave finite values), budget.
namespace orvane::PreciseDifferentiation {

struct Options {
    double rtol = 1e-6;
    std::int64_t max_evaluations = 10'000;
    // Steps whose new points are asked for in one batch: 1 evaluates no
    // point the sequence does not use; more suits a vectorized f, which
    // pays per call rather than per point.
    std::size_t steps_per_batch = 1;
};

// Orders up to this are accepted; beyond it no double-precision
// difference quotient keeps a digit.
inline constexpr int max_order = 20;

// The weights w[i] such that sum_i w[i] f(points[i]) approximates the
// derivative of the given order at z, exactly for polynomials of degree
// below points.size() (Fornberg 1988). The points must be distinct and at
// least order + 1 in number.
std::vector<double> finite_difference_weights(const std::vector<double>& points, double z, int order);

// The n-th derivative of f at x (n = 0 gives f(x), one evaluation). With
// Direction::left or right, f is evaluated only on that side of x and never
// at x itself, at every order: n = 0 then gives the limit of f from that
// side, extrapolated like the derivatives.
Estimate derivative(const BatchFunction& f, double x, int n, Direction direction, const Options& options);

// The n-th derivative of an f that is analytic near x, takes complex
// arguments and is real on the real line: n! times the Taylor coefficient
// that Cauchy integrals on circles about x give (series/precise_analytic.hpp
// has the method, its references and what the error means). Its error is
// that coefficient's times n!; a value within its error of 0, on a circle
// whose coefficients reached the rounding level of f's values, is 0 to
// within rounding and meets any rtol.
Estimate derivative(const ComplexBatchFunction& f, double x, int n, const Options& options);

}  // namespace orvane::PreciseDifferentiation
