/*
 * Checks the arguments, passes a finite or empty range to the plain integral, and sums any range
 * with an infinite end as consecutive half periods, extrapolated, out from its finite end or ends.
 * Each half period is one cycle of the summation; the result is negated when a > b.
 */
#include <algorithm>
#include <cmath>

#include "errors.hpp"
#include "integration/precise_cycles.hpp"
#include "integration/precise_fourier_adaptive.hpp"
#include "integration/precise_weighted.hpp"
#include "numerics/constants.hpp"

namespace orvane::PreciseIntegration {

namespace {

// [lo, inf) in half periods. The first is integrated by Gauss-Kronrod,
// which never evaluates f at lo (sin(x) / x, or a singularity there); the
// rest by Clenshaw-Curtis, cheaper on a smooth half period.
Estimate to_infinity(const BatchFunction& f, double lo, double period, const Options& options) {
    const detail::CycleIntegral cycle = [&](double from, double to, double rtol, double atol, std::int64_t budget) {
        // Exact equality picks out only the first cycle, because sum_of_cycles starts its cycles
        // at lo itself.
        if (from == lo) {
            return integral(f, from, to, {}, Options{rtol, atol, budget});
        }
        // With omega 0 the cosine weight is 1, so this is the plain integral of f by
        // Clenshaw-Curtis.
        return detail::fourier_adaptive(f, from, to, 0.0, Oscillation::cos, rtol, atol, budget);
    };
    return detail::sum_of_cycles(cycle, lo, 0.5 * period, options.rtol, options.atol, options.max_evaluations);
}

}  // namespace

Estimate periodic_integral(const BatchFunction& f, double a, double b, double period, const Options& options) {
    if (std::isnan(a) || std::isnan(b)) {
        throw InvalidArgument("the bounds a and b must not be NaN");
    }
    if (!(period > 0.0 && std::isfinite(period))) {
        throw InvalidArgument("the period must be a positive finite number");
    }
    if (!(options.rtol >= 0.0) || !(options.atol >= 0.0)) {
        throw InvalidArgument("rtol and atol must be non-negative numbers");
    }
    if (options.max_evaluations < 2 * evaluations_per_piece) {
        throw InvalidArgument("max_evaluations is below the first step's " +
                              std::to_string(2 * evaluations_per_piece) + " evaluations");
    }
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    // This also returns equal infinite bounds, such as a = b = inf, before they reach the
    // half-line code.
    if (a == b || (std::isfinite(lo) && std::isfinite(hi))) {
        return integral(f, a, b, {}, options);
    }
    // The unused bool is part of the HalfLine signature.
    const detail::HalfLine half = [period](const BatchFunction& g, double from, bool, const Options& rest) {
        return to_infinity(g, from, period, rest);
    };
    Estimate estimate = detail::over_infinite_range(half, f, lo, hi, options, 2 * evaluations_per_piece);
    // The sum was taken from lo to hi, so a reversed range needs its sign restored.
    if (a > b) {
        estimate.value = -estimate.value;
    }
    return estimate;
}

}  // namespace orvane::PreciseIntegration
