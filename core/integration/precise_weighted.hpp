#pragma once

#include "../batch_function.hpp"
#include "../estimate.hpp"
#include "integration/precise.hpp"

// Integrals the adaptive Gauss-Kronrod integral (precise.hpp) does badly
// or not at all, each by the method that suits it. Every argument is tested
// before anything is evaluated (InvalidArgument); a > b gives the negated
// integral and a == b gives 0 with no evaluation. Each returns an estimate
// of its absolute error with the shortfalls of precise.hpp.
namespace orvane::PreciseIntegration {

enum class Oscillation { cos, sin };

// The integral of f(x) cos(omega x) (or sin) over [a, b], either end
// possibly infinite, for f smooth and not itself oscillating: adaptive
// bisection with the modified Clenshaw-Curtis rule (Piessens and Branders,
// 1975; see precise_fourier_rule.hpp), whose cost does not grow with omega.
// f is never evaluated at a finite end: near one, once an interval holds
// less than a period, the plain integrator takes it (an end singularity). On [a, inf) the range is cut into
// cycles of an odd number of half periods of about unit length, each
// integrated so, and their sums extrapolated (precise_cycles.hpp); (-inf, b]
// is mirrored onto that, and (-inf, inf) cut at 0. omega = 0 is the plain
// integral (cos) or 0 (sin). Throws for a NaN bound or omega not finite.
Estimate fourier_integral(const BatchFunction& f, double a, double b, Oscillation weight, double omega,
                          const Options& options);

// The integral over [a, inf) (or (-inf, b], or (-inf, inf), cut at 0) of an
// f that oscillates with an asymptotic period `period`, such as sin(x) / x
// or a Bessel function: the sum over half periods, each by adaptive
// Clenshaw-Curtis quadrature (the first by Gauss-Kronrod, which never
// evaluates f at a), extrapolated (precise_cycles.hpp). A finite range is
// the plain integral. Throws for a NaN bound or a period that is not a
// positive finite number.
Estimate periodic_integral(const BatchFunction& f, double a, double b, double period, const Options& options);

// The Cauchy principal value of the integral of f(x) / (x - c) over [a, b],
// c strictly between them. On the symmetric interval [c - d, c + d] about c
// that fits in the range: first the modified Clenshaw-Curtis rule (QUADPACK,
// Piessens et al., 1983, sec. 2.2.4), f at 25 interior Chebyshev points,
// c among them, with moments that are exact rationals on a symmetric interval; where
// its error misses the tolerance (or f is not finite at a node), the
// integral over (0, d] of (f(c + s) - f(c - s)) / s, from which the
// singularity has been removed (Longman, 1958, On the numerical evaluation
// of Cauchy principal values of integrals, MTAC 12), by precise.hpp's
// integrator, which evaluates f in pairs c + s, c - s. The rest of the
// range is an integral of f(x) / (x - c), by Clenshaw-Curtis bisection when
// finite (f is never evaluated at a or b), by precise.hpp's
// integrator when infinite. Throws for a NaN bound or c not strictly
// between a and b.
Estimate principal_value(const BatchFunction& f, double a, double b, double c, const Options& options);

}  // namespace orvane::PreciseIntegration
