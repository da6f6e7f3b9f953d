#pragma once

#include <cstdint>
#include <vector>

#include "batch_function.hpp"
#include "estimate.hpp"

// Taylor coefficients of a real function from its real values only.
//
// Method: f is interpolated at the Chebyshev points of the second kind on
// [a - r, a + r], doubling the degree until the Chebyshev coefficients fall
// to the rounding level of f's values (Trefethen, 2013, Approximation Theory
// and Approximation Practice, ch. 3, 8 and 13: they decay geometrically at
// the rate of the largest Bernstein ellipse in which f is analytic), and
// the interpolant is converted to the monomial basis at a. A large r keeps
// the high coefficients above the rounding noise, a small one keeps the
// conversion, whose noise grows like the degree to the power k, cheap for
// the low ones: so the widest interval that still converges by degree 128
// is found first (doubling r, halving it where f is NaN or raises a domain
// error, bisecting between the two), then three narrower ones, and each
// coefficient is taken from the interval where its error estimate is least.
//
// Error of c_k: the noise level of the kept Chebyshev coefficients (the
// larger of their computed plateau and a rounding bound for f's values)
// times the sum of the moduli of the monomial coefficients of T_j, plus
// the dropped tail taken the same way, over r^k. It assumes that f's values
// are rounded at the level of its largest value on the interval; a noisier
// f shows it in the plateau, a smaller error is not detected. Real
// evaluations cap the accuracy: c_9 of a function whose nearest singularity
// lies at distance 1 comes out with about 5 to 8 correct digits.
//
// Radius of convergence: from the ratios of the accurate coefficients
// (relative error below 1e-3). When the ratios keep one sign, their
// intercept against 1/k (Domb and Sykes, 1957, On the susceptibility of a
// ferromagnetic above the Curie point; steps of two for even or odd f);
// when they change sign, a pair of complex singularities is assumed and
// the intercept of Mercer and Roberts's (1990, A centre manifold
// description of contaminant dispersion in channels with varying flow
// properties) sequence is used instead. It is +inf when the local radii
// grow like a power of k (coefficients falling faster than geometrically,
// an entire f) or when every coefficient beyond the first few is zero
// within its error (a polynomial), NaN when too few coefficients are
// accurate to tell.
//
// Fails (the coefficients NaN with infinite errors, Shortfall::not_a_number)
// when f is NaN at every interval tried down to the rounding scale of a.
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

inline constexpr int max_terms = 128;

}  // namespace orvane::PreciseSeries
