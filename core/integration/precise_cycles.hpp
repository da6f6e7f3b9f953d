#pragma once

#include <cstdint>
#include <functional>

#include "../batch_function.hpp"
#include "../estimate.hpp"
#include "integration/precise.hpp"

// The integral over [a, inf) of an integrand that oscillates without
// decaying fast, as the sum of its integrals over successive cycles
// [a + k L, a + (k + 1) L], extrapolated: the partial sums of such cycle
// integrals converge like an alternating series when L is half a period
// (or an odd number of half periods), and Levin's t transformation (whose
// remainder estimate, the last cycle's integral, makes it a form of Sidi's
// W transformation, Sidi, 1988, A user-friendly extrapolation method for
// oscillatory infinite integrals, Math. Comp. 51) and Wynn's epsilon
// algorithm (as QUADPACK's QAWF, Piessens et al., 1983, sec. 2.2.3, and
// Longman, 1956, Note on a method for computing infinite integrals of
// oscillatory functions) find their limit, the better settled one winning.
//
// The error is that extrapolation's (see series_limits.hpp) plus the cycle
// integrals' own errors. At most 50 cycles are summed: if their limit has
// not settled by then, the last estimate is returned with the roundoff (or
// budget) shortfall. A NaN or a divergence in a cycle stops the sum with it.
namespace orvane::PreciseIntegration::detail {

// The integral over [lo, hi] to the tolerance given, within `budget`
// evaluations.
using CycleIntegral = std::function<Estimate(double lo, double hi, double rtol, double atol, std::int64_t budget)>;

inline constexpr int most_cycles = 50;

Estimate sum_of_cycles(const CycleIntegral& cycle, double a, double length, double rtol, double atol,
                       std::int64_t max_evaluations);

// The integral of g over [from, inf); `reflected` when g is f(-x).
using HalfLine = std::function<Estimate(const BatchFunction& g, double from, bool reflected, const Options& options)>;

// The integral of f over [lo, hi], at least one end infinite, by halves:
// (-inf, hi] is the integral of f(-x) from -hi, (-inf, inf) the sum of both
// halves from 0 (the second with what the first left of the budget, if at
// least `least_budget`).
Estimate over_infinite_range(const HalfLine& to_infinity, const BatchFunction& f, double lo, double hi,
                             const Options& options, std::int64_t least_budget);

}  // namespace orvane::PreciseIntegration::detail
