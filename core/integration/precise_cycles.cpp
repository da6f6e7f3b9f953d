/*
 * Integrates over successive cycles of fixed length and extrapolates their partial sums with the
 * Levin t and epsilon transforms, keeping whichever reports the smaller error. It also maps a
 * range with an infinite end onto half-lines for a `to_infinity` callback, reflecting f through x
 * -> -x for the left side.
 */
#include "integration/precise_cycles.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/compensated_sum.hpp"
#include "numerics/constants.hpp"
#include "numerics/series_limits.hpp"

namespace orvane::PreciseIntegration::detail {

Estimate sum_of_cycles(const CycleIntegral& cycle, double a, double length, double rtol, double atol,
                       std::int64_t max_evaluations) {
    const auto tolerance = [&](double value) { return std::max(atol, rtol * std::fabs(value)); };
    std::vector<double> terms;
    numerics::CompensatedSum partial;
    double cycle_errors = 0.0;
    std::int64_t evaluations = 0;
    numerics::SeriesLimit best;
    // Stays roundoff when all most_cycles cycles are summed without meeting the tolerance.
    Shortfall shortfall = Shortfall::roundoff;
    double largest_sum = 0.0;
    for (int k = 0; k < most_cycles; ++k) {
        const double lo = a + static_cast<double>(k) * length;
        // A cycle that ends beyond the largest double (a frequency near the
        // smallest ones) cannot be sampled.
        if (!std::isfinite(lo + length)) {
            shortfall = Shortfall::resolution;
            break;
        }
        // The cycles' errors add up: each gets a fiftieth of the tolerance,
        // relative to the largest partial sum so far (a cycle's own
        // integral can be far smaller than the total).
        const double scale = std::max(atol, rtol * largest_sum);
        // With rtol 1e-10, each cycle is asked for 2e-12 and is given whatever budget is left; its
        // error is added into cycle_errors below.
        const Estimate piece = cycle(lo, lo + length, 0.02 * rtol, 0.02 * scale, max_evaluations - evaluations);
        evaluations += piece.evaluations;
        if (piece.shortfall == Shortfall::not_a_number || piece.shortfall == Shortfall::divergence) {
            // A divergence keeps the partial sum so far, while a NaN discards it.
            return {piece.shortfall == Shortfall::not_a_number ? numerics::nan : partial.value(), numerics::inf,
                    evaluations, piece.shortfall};
        }
        terms.push_back(piece.value);
        partial.add(piece.value);
        largest_sum = std::max(largest_sum, std::fabs(partial.value()));
        cycle_errors += piece.error;
        if (piece.shortfall == Shortfall::budget) {
            shortfall = Shortfall::budget;
            break;
        }
        // Extrapolation waits for four cycle integrals.
        if (terms.size() < 4) {
            continue;
        }
        const numerics::SeriesLimit levin = numerics::levin_t_limit(terms);
        const numerics::SeriesLimit epsilon = numerics::epsilon_limit(terms);
        // The two transforms are compared only by their own error estimates.
        best = epsilon.error < levin.error ? epsilon : levin;
        // Cycles that integrate to zero (f of compact support) need no extrapolation.
        if (std::all_of(terms.end() - 3, terms.end(), [](double term) { return term == 0.0; })) {
            best = {partial.value(), 0.0};
        }
        if (best.error + cycle_errors <= tolerance(best.value)) {
            shortfall = Shortfall::none;
            break;
        }
    }
    // Where the chosen limit has no finite error, the plain compensated partial sum is returned
    // with an infinite error instead.
    if (!std::isfinite(best.error)) {
        return {partial.value(), numerics::inf, evaluations, shortfall};
    }
    return {best.value, best.error + cycle_errors, evaluations, shortfall};
}

// A finite lo runs from lo to infinity. A finite hi reflects f, so [-inf, hi] becomes [-hi, inf).
// With both ends infinite, the range splits at 0, and the right half is taken first with the full
// budget.
Estimate over_infinite_range(const HalfLine& to_infinity, const BatchFunction& f, double lo, double hi,
                             const Options& options, std::int64_t least_budget) {
    if (std::isfinite(lo)) {
        return to_infinity(f, lo, false, options);
    }
    const BatchFunction reflected = [&f](const double* points, double* values, std::size_t count) {
        std::vector<double> negated(points, points + count);
        for (double& x : negated) {
            x = -x;
        }
        f(negated.data(), values, count);
    };
    if (std::isfinite(hi)) {
        return to_infinity(reflected, -hi, true, options);
    }
    const Estimate right = to_infinity(f, 0.0, false, options);
    Options rest = options;
    rest.max_evaluations -= right.evaluations;
    // Without least_budget left for the left half, only the right half's value is returned, with
    // an infinite error, and a clean right half is marked as budget.
    if (right.shortfall == Shortfall::not_a_number || rest.max_evaluations < least_budget) {
        return {right.value, numerics::inf, right.evaluations,
                right.shortfall == Shortfall::none ? Shortfall::budget : right.shortfall};
    }
    const Estimate left = to_infinity(reflected, 0.0, true, rest);
    // The right half's shortfall takes precedence over the left's.
    const Shortfall shortfall = right.shortfall != Shortfall::none ? right.shortfall : left.shortfall;
    return {left.value + right.value, left.error + right.error, left.evaluations + right.evaluations, shortfall};
}

}  // namespace orvane::PreciseIntegration::detail
