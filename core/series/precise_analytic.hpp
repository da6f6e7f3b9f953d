#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "../batch_function.hpp"
#include "../estimate.hpp"
#include "precise.hpp"

// Taylor coefficients, and so derivatives, of a function that is analytic
// near the real point a, accepts complex arguments and is real on the real
// line, from its values on circles about a.
//
// Method: the Cauchy integral c_k = (1 / 2 pi i) \oint f(z) (z - a)^-(k+1) dz
// over the circle |z - a| = r, by the trapezoidal rule on N equally spaced
// points, which is one discrete Fourier transform of the values (Lyness and
// Moler, 1967, Numerical differentiation of analytic functions; Fornberg,
// 1981, Numerical differentiation of analytic functions, ACM TOMS 7(4)).
// Since f(conj z) = conj f(z), the upper half circle alone is sampled. The
// transform gives b_k = c_k r^k plus the aliased terms c_{k+N} r^(k+N) + ...;
// N doubles (reusing the points) from twice the coefficients needed until
// the top quarter of the b_k has fallen to the rounding level of f's values,
// so that the aliased terms lie below it.
//
// The radius decides the accuracy (Bornemann, 2011, Accuracy and stability
// of computing high-order derivatives of analytic functions by Cauchy
// integrals, Found. Comput. Math. 11): the rounding of f's values spreads
// evenly over the b_k, so c_k carries about eps max|f| / r^k, which falls
// with r until f's growth on the circle (exp's e^r) or a singularity (a pole
// at distance R makes the b_k decay like (r/R)^k, and no N resolves a
// circle through it) outweighs it. The radius is therefore searched for the
// least estimated error of the coefficient wanted: doubling or halving from
// max(1, |a|) / 2 while the error falls, then refining by quarter octaves.
// Circles on which f is NaN or infinite, or whose coefficients do not settle
// (a branch cut or a pole inside), have no estimate and are left.
//
// Error of c_k: twice the larger of the top quarter's largest |b_j| (the
// noise and the aliasing actually seen, for a monotonically decaying tail an
// upper bound of the aliased terms) and eps max|f|, over r^k. It bounds the
// true error unless f's coefficients decay and then grow again beyond those
// sampled (a singularity so close to the circle that N points cannot see it).
// A coefficient whose value lies within this error of 0, on a circle that
// reached the rounding level, with the error below rtol times max |f| over
// r^k on the first circle, is 0 to within rounding and counts as met. When
// no circle reached the rounding level (a pole at a), nothing bounds the
// error: it is infinite.
// An f whose values on the real line have imaginary parts beyond rounding
// (cmath.sqrt left of 0) is refused with InvalidArgument.
namespace orvane::PreciseSeries {

struct AnalyticCoefficient {
    double value = 0.0;
    double error = 0.0;
    bool at_rounding = false;  // the circle's coefficients reached the rounding level
    // The problem's scale: max |f| over r^k on the first circle, the search's
    // start (the widest that f allowed, if that one did not).
    double scale = 0.0;
    std::int64_t evaluations = 0;
    Shortfall shortfall = Shortfall::none;  // budget or not_a_number when no circle served

    // Within rtol of the value, or 0 to within rounding: a value within its
    // error of 0, on a circle at the rounding level, that error small beside
    // the problem's scale (a tiny circle's error can be large beside that).
    bool meets(double rtol) const {
        return error <= rtol * std::fabs(value) ||
               (at_rounding && std::fabs(value) <= error && error <= rtol * scale);
    }
};

// c_k of f about a, from the circle that gives it the least error.
AnalyticCoefficient analytic_coefficient(const ComplexBatchFunction& f, double a, int k,
                                         std::int64_t max_evaluations);

// c_0 .. c_{n-1} of f about a, each from the circle, among those searched for
// a few orders, that gives it the least error; taylor() checks the arguments.
Taylor analytic_taylor(const ComplexBatchFunction& f, double a, int n, const Options& options);

}  // namespace orvane::PreciseSeries
