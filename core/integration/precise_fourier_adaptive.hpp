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
namespace orvane::PreciseIntegration::detail {

Estimate fourier_adaptive(const BatchFunction& f, double lo, double hi, double omega, Oscillation weight, double rtol,
                          double atol, std::int64_t max_evaluations);

}  // namespace orvane::PreciseIntegration::detail
