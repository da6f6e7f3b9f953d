#pragma once

#include <vector>

#include "integration/precise_rule.hpp"

// Whether the adaptive integral (precise.cpp) is refining an infinite range
// whose integrand keeps changing sign: the intervals of the infinite pieces,
// in order, change the sign of their integrals at least 20 times. Such a
// tail (sin(x) / x) makes the sums of bisection levels oscillate instead of
// converging like a point singularity's, so that neither bisection nor
// extrapolation settles within any budget; the sum over periods
// (periodic_integral, weight=) is the method for it.
namespace orvane::PreciseIntegration::detail {

inline constexpr int oscillating_sign_changes = 20;

bool oscillating_tail(const std::vector<Interval>& pool, const std::vector<Piece>& pieces);

}  // namespace orvane::PreciseIntegration::detail
