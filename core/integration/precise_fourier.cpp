/*
 * Computes Fourier integrals of f(x) cos(omega x) or sin(omega x) over any range. fourier_integral
 * checks its arguments, settles the trivial cases, orders the bounds and negates the result when a
 * > b. A finite range goes whole to fourier_adaptive. A range with an infinite end is split into
 * half lines by over_infinite_range, and to_infinity sums each half line cycle by cycle, each
 * cycle integral being a fourier_adaptive run.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "errors.hpp"
#include "integration/precise_cycles.hpp"
#include "integration/precise_fourier_adaptive.hpp"
#include "integration/precise_fourier_rule.hpp"
#include "integration/precise_weighted.hpp"
#include "numerics/constants.hpp"

namespace orvane::PreciseIntegration {

namespace {

using numerics::inf;
using numerics::pi;

// [lo, inf): cycles of 2l + 1 half periods, l chosen for about unit length,
// so that f changes little over one and their integrals alternate.
Estimate to_infinity(const BatchFunction& f, double lo, Oscillation weight, double omega, const Options& options) {
    const double half_period = pi / std::fabs(omega);
    // The cycle is the odd number of half periods nearest to length 1. With omega = 10 the half
    // period is 0.314, (3.18 - 1) / 2 rounds to 1, and the cycle is 3 half periods, 0.94 long. For
    // |omega| below pi the half period exceeds 1, the max clamps to 0, and one half period is
    // used.
    const double odd = 2.0 * std::max(0.0, std::round((1.0 / half_period - 1.0) / 2.0)) + 1.0;
    const detail::CycleIntegral cycle = [&](double from, double to, double rtol, double atol, std::int64_t budget) {
        // Only the first cycle's lower end, the range's own end, is taken as a possible
        // singularity; the other cycle ends are interior points.
        return detail::fourier_adaptive(f, from, to, omega, weight, rtol, atol, budget, {from == lo, false});
    };
    return detail::sum_of_cycles(cycle, lo, odd * half_period, options.rtol, options.atol, options.max_evaluations);
}

Estimate ordered(const BatchFunction& f, double lo, double hi, Oscillation weight, double omega,
                 const Options& options) {
    if (std::isfinite(lo) && std::isfinite(hi)) {
        return detail::fourier_adaptive(f, lo, hi, omega, weight, options.rtol, options.atol,
                                        options.max_evaluations, {true, true});
    }
    // f(-y) w(-omega y) over [-hi, inf) for the mirrored half: the rule takes the sign of omega.
    const detail::HalfLine half = [&](const BatchFunction& g, double from, bool reflected, const Options& rest) {
        return to_infinity(g, from, weight, reflected ? -omega : omega, rest);
    };
    // The second half of (-inf, inf) needs at least one rule's worth of evaluations left.
    return detail::over_infinite_range(half, f, lo, hi, options, static_cast<std::int64_t>(detail::fourier_rule_size));
}

}  // namespace

Estimate fourier_integral(const BatchFunction& f, double a, double b, Oscillation weight, double omega,
                          const Options& options) {
    if (std::isnan(a) || std::isnan(b)) {
        throw InvalidArgument("the bounds a and b must not be NaN");
    }
    if (!std::isfinite(omega)) {
        throw InvalidArgument("the frequency omega must be a finite number");
    }
    // The tests are written as negations so that NaN tolerances are rejected too.
    if (!(options.rtol >= 0.0) || !(options.atol >= 0.0)) {
        throw InvalidArgument("rtol and atol must be non-negative numbers");
    }
    const auto first_step = static_cast<std::int64_t>(detail::fourier_rule_size);
    if (options.max_evaluations < first_step) {
        throw InvalidArgument("max_evaluations is below the first step's " + std::to_string(first_step) +
                              " evaluations");
    }
    // Equal bounds, even the same infinity twice, and sin(0 x) give an exact zero without
    // evaluating f.
    if (a == b || (omega == 0.0 && weight == Oscillation::sin)) {
        return {0.0, 0.0, 0, Shortfall::none};
    }
    if (omega == 0.0) {
        // With omega 0 the cos weight is 1, so the plain integrator takes f with the bounds as
        // given.
        return integral(f, a, b, {}, options);
    }
    // Swapping the bounds only negates the value; the error and shortfall are kept.
    Estimate estimate = ordered(f, std::min(a, b), std::max(a, b), weight, omega, options);
    if (a > b) {
        estimate.value = -estimate.value;
    }
    return estimate;
}

}  // namespace orvane::PreciseIntegration
