#pragma once

#include <cstdint>
#include <vector>

#include "../batch_function.hpp"
#include "../estimate.hpp"

// Taylor coefficients of a real function from its real values only.
//
// Polynomial stage: f is interpolated at the Chebyshev points of the second
// kind on [a - r, a + r], doubling the degree until the Chebyshev
// coefficients fall to the rounding level of f's values (Trefethen, 2013,
// Approximation Theory and Approximation Practice, ch. 3, 8 and 13: they
// decay at the rate of the largest Bernstein ellipse in which f is
// analytic), and the interpolant is converted to the monomial basis at a. A
// large r keeps the high coefficients above the rounding noise, a small one
// keeps the conversion, whose noise grows like the degree to the power k,
// cheap for the low ones: so the widest interval that still converges by
// degree 128 is found first (doubling r, halving it where f is NaN or raises
// a domain error, bisecting between the two), then narrower ones, at least
// three and until the interpolant is short. The error of c_k is twice the
// noise level of the kept Chebyshev coefficients (their computed plateau, or
// a rounding bound for f's values if larger, which includes the rounding of
// the nodes to the doubles near a: |f'| times their displacement) times the sum of the moduli of
// the monomial coefficients of the T_j, over r^k. Alone, this stage leaves
// c_9 of a function with a singularity at distance 1 with 4 to 6 digits:
// polynomials only use the ellipse, and rounding of f's values limits what
// they can continue.
//
// Rational stage, when the polynomials miss rtol: all the samples are fitted
// by the AAA algorithm (Nakatsukasa, Sete and Trefethen, 2018, The AAA
// algorithm for rational approximation), whose poles follow f's poles and
// branch cuts, so that it continues f far better than a polynomial; its
// Taylor coefficients come from the trapezoidal rule on a circle about a of
// half the estimated radius (Lyness and Moler, 1967, Numerical
// differentiation of analytic functions). Error of those: four times the
// larger difference from a fit to a hundred times the tolerance and from a
// fit to every other sample, raised to match any discrepancy with the
// polynomial stage's accurate low coefficients (the fit's error on the
// circle, spread over all k). It can underestimate when both fits share a
// wrong continuation that the low coefficients do not reveal.
//
// Each coefficient is taken from the stage and interval where its error is
// least.
//
// Radius of convergence: from the ratios of the accurate coefficients
// (relative error below 1e-3). When the ratios keep one sign, their
// intercept against 1/k (Domb and Sykes, 1957, On the susceptibility of a
// ferromagnetic above the Curie point; ratios two or more orders apart when
// every other coefficient, or more, vanishes); when they change sign, a pair
// of complex singularities is assumed and the intercept of Mercer and
// Roberts's (1990, A centre manifold description of contaminant dispersion
// in channels with varying flow properties) sequence is used instead. It is
// +inf when the local radii grow like a power of k (coefficients falling
// faster than geometrically, an entire f) or when every coefficient beyond
// the first few is zero within its error (a polynomial). When the
// coefficients vanish too often for either sequence (a complex pair at an
// angle that is a rational multiple of pi), the root test's slope of log
// |c_k| against k, biased by about 1/k. NaN when too few coefficients are
// accurate to tell.
//
// Fails (the coefficients NaN with infinite errors, Shortfall::not_a_number)
// when f is NaN or infinite somewhere on every interval tried, sixty
// halvings down from max(1, |a|) / 2. Falls short of rtol (roundoff) on high
// coefficients of functions with nearby singularities that the rational fit
// does not capture; with Shortfall::divergence, large errors and a NaN
// radius when no interval's series settles (f not analytic at a, as |x|
// about 0). About a large centre, an interval whose nodes round onto each
// other, or whose values that rounding moves by a thousandth of their range,
// is not used and ends the search for narrower ones; the result then falls
// short with Shortfall::resolution (sin about 1e15, where doubles are 0.125
// apart).
namespace orvane::PreciseSeries {

struct Options {
    double rtol = 1e-6;
    std::int64_t max_evaluations = 10'000;
};

struct Taylor {
    std::vector<double> coefficients;
    std::vector<double> errors;
    double radius = 0.0;
    std::int64_t evaluations = 0;
    Shortfall shortfall = Shortfall::none;
};

// Coefficients c_0 .. c_{n-1} of f about a, 1 <= n <= max_terms. Every
// error meets rtol relative to the size of its coefficient (or lies at the
// rounding level of f's values there) unless shortfall says why not.
Taylor taylor(const BatchFunction& f, double a, int n, const Options& options);

// The same for an f that is analytic near a and takes complex arguments,
// from its values on circles about a (precise_analytic.hpp).
Taylor taylor(const ComplexBatchFunction& f, double a, int n, const Options& options);

inline constexpr int max_terms = 128;

}  // namespace orvane::PreciseSeries
