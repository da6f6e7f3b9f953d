#pragma once

#include <cstdint>

#include "../batch_function.hpp"
#include "../estimate.hpp"
#include "integration/precise_weighted.hpp"

// Globally adaptive bisection with the modified Clenshaw-Curtis rule of
// precise_fourier_rule.hpp, as QUADPACK's QAWO (Piessens et al., 1983,
// sec. 2.2.3) without its extrapolation: the interval with the largest
// error is halved until the errors sum to the tolerance. The number of
// intervals depends on how smooth f is, not on omega. omega = 0 makes it
// plain Clenshaw-Curtis quadrature.
//
// The error is the sum of the intervals' (see the rule). The tolerance is
// max(atol, rtol |value|), or twice the rounding of the moments where that
// is larger. Shortfalls: budget; roundoff when an interval becomes too narrow
// to halve; divergence on an infinite value of f; NaN stops at once.
//
// f is never evaluated at lo or hi. At an end where f may be singular (log x
// or x^-1/2 at 0), halving alone would take a level for each binary digit
// gained; there, as QAWO does, an interval at that end whose theta is at
// most 2 (less than a period's worth of oscillation, so that f(x) cos(omega x)
// is no harder than f) and whose error is more than a thousandth of its
// parent's (halving did not help, as it does for a smooth f) is handed whole
// to precise.hpp's integrator, which extrapolates towards the singularity,
// with a quarter of the tolerance; its error and shortfall then count as the
// interval's.
namespace orvane::PreciseIntegration::detail {

// Which ends of the range f may be singular at.
struct SingularEnds {
    bool lo = false;
    bool hi = false;
};

Estimate fourier_adaptive(const BatchFunction& f, double lo, double hi, double omega, Oscillation weight, double rtol,
                          double atol, std::int64_t max_evaluations, SingularEnds singular = {});

}  // namespace orvane::PreciseIntegration::detail
