#pragma once

#include <cstdint>

#include "../batch_function.hpp"
#include "../estimate.hpp"

// The sum of f(k) over the integers k = start, start + 1, ..., stop.
//
// A finite range is summed term by term with compensated addition
// (Neumaier, 1974), its error being the bound of that summation's rounding.
// An infinite range is summed by what its terms show (the last half of the
// terms read so far decides, from 64 terms up to 4096, quadrupling):
// - terms that fall geometrically fast: the partial sum, its error a
//   geometric bound on the tail from the largest recent ratio of terms;
// - alternating or linearly converging terms: Levin's t transformation
//   (Levin, 1973, Development of non-linear transformations for improving
//   convergence of sequences; Sidi, 2003, Practical Extrapolation Methods,
//   ch. 19) and Wynn's epsilon algorithm (Wynn, 1956) on the partial sums;
// - terms of one sign that fall like a power of k: the Euler-Maclaurin
//   formula in Gregory's form (Gregory's quadrature formula, as in Hildebrand,
//   1956, Introduction to Numerical Analysis, sec. 5.9): the sum from N on is
//   the integral of f from N to infinity plus sum_n G_n Delta^(n-1) f(N),
//   with Gregory's coefficients G_n and forward differences of the integer
//   terms, so no derivative is needed; only the integral evaluates f between
//   integers (by PreciseIntegration::integral). Where that integral is not
//   available (f undefined between integers), Levin's u transformation on the
//   partial sums takes its place.
// The integral test also decides convergence: a tail integral that diverges
// or does not settle (1 / (x log x)), terms that fall like k^-p with p <= 1
// after 1024 terms, or terms that do not fall after 1024, give the
// divergence shortfall. Gregory's form assumes f smooth between integers: f
// made a staircase (by truncating k to an integer) gives a wrong sum.
//
// The error is an estimate of |value - sum|, not a bound: for the partial
// sum, the tail bound plus rounding; for an extrapolation, the larger of the
// last two differences between neighbouring orders (at least rounding of the
// partial sums); for Gregory's form, the integral's error plus the last
// Gregory term used, twice. Of the methods that fit the terms, the one with
// the smallest error is returned. An extrapolation is fooled by terms whose
// pattern changes only after the terms read (a sum that is geometric for a
// thousand terms, then slows), as every method that samples finitely many
// terms is.
namespace orvane::PreciseSums {

struct Options {
    double rtol = 1e-10;
    double atol = 0.0;
    std::int64_t max_evaluations = 1'000'000;
};

// The sum of f(k) for the integers k from start to stop inclusive; stop may
// be +infinity. f is given the integers as doubles (exact below 2^53).
// Throws InvalidArgument before any evaluation when start is not a finite
// integer, stop is neither an integer nor +infinity, start > stop, a
// tolerance is negative or NaN, or max_evaluations is below 1.
Estimate nsum(const BatchFunction& f, double start, double stop, const Options& options);

}  // namespace orvane::PreciseSums
