/*
 * Sums f(k) over integer k from start to stop and reports the value, an error estimate, the
 * evaluations spent and any shortfall. nsum checks the arguments and picks a path. A finite range
 * is read in blocks into a compensated sum, stopping at the budget. An infinite range is read in
 * rounds of four times more terms; the shape of the terms picks among the partial sum, Levin and
 * epsilon accelerations, and an Euler-Maclaurin sum with its tail integral. Rounds stop at the
 * tolerance or when terms or budget run out, while growth, NaN or an unsettled integral ends the
 * sum early with the matching shortfall.
 */
#include "sums/precise.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "errors.hpp"
#include "integration/precise.hpp"
#include "numerics/compensated_sum.hpp"
#include "numerics/constants.hpp"
#include "numerics/series_limits.hpp"
#include "sums/precise_stages.hpp"

namespace orvane::PreciseSums {

namespace {

using namespace detail;
using numerics::eps;
using numerics::inf;
using numerics::nan;

// Integers from here on are not all doubles.
constexpr double largest_exact_integer = 9007199254740992.0;  // 2^53
// Terms read for an infinite range: first, and at most.
constexpr std::size_t first_terms = 64;
// The rounds read 64, 256, 1024 and then 4096 terms.
constexpr std::size_t most_terms = 4096;
// Too few terms to tell divergence from a slow start (a peak at k = 100).
constexpr std::size_t terms_to_diverge = 1024;
// Per call to f for a finite range, so that a vectorized f gets arrays of
// bounded size.
constexpr std::size_t block = 4096;

// Within 2^53 every integer is a double; inf and NaN fail isfinite.
bool is_integer(double x) { return std::isfinite(x) && std::fabs(x) <= largest_exact_integer && std::trunc(x) == x; }

// Appends f(first), f(first + 1), ... (count terms) to terms; false on a NaN.
bool read_terms(const BatchFunction& f, double first, std::size_t count, std::vector<double>& terms) {
    std::vector<double> points(count);
    for (std::size_t i = 0; i < count; ++i) {
        points[i] = first + static_cast<double>(i);
    }
    const std::size_t old = terms.size();
    terms.resize(old + count);
    f(points.data(), terms.data() + old, count);
    return std::none_of(terms.begin() + static_cast<std::ptrdiff_t>(old), terms.end(),
                        [](double term) { return std::isnan(term); });
}

Estimate finite_sum(const BatchFunction& f, double start, double stop, const Options& options) {
    const double count = stop - start + 1.0;
    const auto budget = static_cast<double>(options.max_evaluations);
    // With more terms than the budget allows, only the first max_evaluations are read, ending at
    // start + budget - 1.
    const double last = count > budget ? start + budget - 1.0 : stop;
    numerics::CompensatedSum sum;
    std::int64_t evaluations = 0;
    std::vector<double> terms;
    // For start 1 and stop 10000, this reads 1..4096, 4097..8192 and a last block of 1808 terms.
    for (double first = start; first <= last; first += static_cast<double>(block)) {
        terms.clear();
        const auto size = static_cast<std::size_t>(std::min(static_cast<double>(block), last - first + 1.0));
        const bool numbers = read_terms(f, first, size, terms);
        evaluations += static_cast<std::int64_t>(size);
        if (!numbers) {
            return {nan, inf, evaluations, Shortfall::not_a_number};
        }
        for (double term : terms) {
            sum.add(term);
        }
    }
    const double value = sum.value();
    // The budget check precedes the finiteness check, so a truncated sum is reported as budget
    // even if it overflowed.
    if (count > budget) {
        return {value, inf, evaluations, Shortfall::budget};
    }
    if (!std::isfinite(value)) {
        return {value, inf, evaluations, Shortfall::divergence};
    }
    // One rounding of the result, plus eps^2 per term times the sum of magnitudes, in the form of
    // a compensated sum's error bound.
    const double error = eps * std::fabs(value) + static_cast<double>(evaluations) * eps * eps * sum.magnitude();
    return {value, error, evaluations, Shortfall::none};
}

// Ties keep a, so the partial sum, passed first, stays ahead of an acceleration with equal error.
Candidate better(const Candidate& a, const Candidate& b) { return b.error < a.error ? b : a; }

Candidate as_candidate(const numerics::SeriesLimit& limit) { return {limit.value, limit.error}; }

Estimate infinite_sum(const BatchFunction& f, double start, const Options& options) {
    const auto tolerance = [&options](double value) { return std::max(options.atol, options.rtol * std::fabs(value)); };
    std::int64_t evaluations = 0;
    std::vector<double> terms;
    std::size_t wanted = first_terms;
    Candidate best;
    for (;;) {
        // Only the terms not yet held are read, up to what the budget allows; each round extends
        // the same vector from start + terms.size().
        const auto affordable =
            static_cast<std::size_t>(std::min<std::int64_t>(options.max_evaluations - evaluations,
                                                            static_cast<std::int64_t>(wanted - terms.size())));
        const bool numbers = read_terms(f, start + static_cast<double>(terms.size()), affordable, terms);
        evaluations += static_cast<std::int64_t>(affordable);
        if (!numbers) {
            return {nan, inf, evaluations, Shortfall::not_a_number};
        }
        if (std::any_of(terms.begin(), terms.end(), [](double term) { return std::isinf(term); })) {
            return {partial_sum(terms).value, inf, evaluations, Shortfall::divergence};
        }
        // This is the last round when the budget cut the read short or the 4096-term cap is
        // reached.
        const bool last_round = terms.size() < wanted || wanted >= most_terms;
        // Under four terms (a budget below 4) there is nothing to classify, so the partial sum is
        // the answer.
        if (terms.size() < 4) {
            best = partial_sum(terms);
            break;
        }

        const Shape shape = shape_of(terms);
        // Verdicts of divergence on terms that are not falling, or that fall like k^-p with p near
        // 1, wait for 1024 terms or the last round.
        const bool may_diverge = terms.size() >= terms_to_diverge || last_round;
        best = partial_sum(terms);
        switch (shape.pattern) {
        case Pattern::vanishing:
            break;
        case Pattern::growing:
            return {best.value, inf, evaluations, Shortfall::divergence};
        case Pattern::not_falling:
            if (may_diverge) {
                return {best.value, inf, evaluations, Shortfall::divergence};
            }
            break;
        case Pattern::alternating:
        case Pattern::linear:
            // An acceleration replaces the best only when its error is strictly smaller.
            best = better(better(best, as_candidate(numerics::levin_t_limit(terms))), as_candidate(numerics::epsilon_limit(terms)));
            break;
        case Pattern::irregular:
            best = better(better(better(best, as_candidate(numerics::levin_t_limit(terms))), as_candidate(numerics::epsilon_limit(terms))), as_candidate(numerics::levin_u_limit(terms)));
            break;
        case Pattern::power: {
            // k^-1 (p = 1 to the slope's accuracy) diverges; a slow start
            // (1 / (k^2 + 1000 k)) can look like it for a while.
            if (shape.power < 1.002) {
                if (may_diverge) {
                    return {best.value, inf, evaluations, Shortfall::divergence};
                }
                break;
            }
            // Euler-Maclaurin needs budget for at least two integration pieces; otherwise Levin u
            // is tried on the terms alone.
            const std::int64_t left = options.max_evaluations - evaluations;
            if (left < PreciseIntegration::evaluations_per_piece * 2) {
                best = better(best, as_candidate(numerics::levin_u_limit(terms)));
                break;
            }
            // The integral is asked for ten times tighter than the sum, but never tighter than 4
            // eps relative.
            const Gregory gregory = euler_maclaurin(f, start, terms, std::max(0.1 * options.rtol, 4.0 * eps),
                                                    0.1 * options.atol, left);
            evaluations += gregory.evaluations;
            // If the integrand is NaN somewhere between the integers, the sum falls back to Levin
            // u.
            if (gregory.integral_shortfall == Shortfall::not_a_number) {
                best = better(best, as_candidate(numerics::levin_u_limit(terms)));
                break;
            }
            // The integral test: a tail integral that does not settle (1 / (x log x))
            // means a sum that does not.
            if (gregory.integral_shortfall == Shortfall::divergence ||
                (gregory.integral_shortfall != Shortfall::none &&
                 gregory.integral_error > 1e-6 * std::fabs(gregory.integral_value))) {
                // A failed integral means divergence only when its error exceeds 1e-6 of its
                // value; a milder failure still competes as a candidate.
                return {best.value, inf, evaluations, Shortfall::divergence};
            }
            best = better(best, gregory.estimate);
            break;
        }
        }
        // Stop once the best error meets max(atol, rtol |value|), or on the last round; otherwise
        // read four times as many terms.
        if (best.error <= tolerance(best.value) || last_round) {
            break;
        }
        wanted *= 4;
    }
    Shortfall shortfall = Shortfall::none;
    // A non-finite value counts as divergence whatever its error.
    if (!std::isfinite(best.value)) {
        shortfall = Shortfall::divergence;
    } else if (best.error > tolerance(best.value)) {
        // A missed tolerance is put down to the budget when the budget is spent, and to rounding
        // otherwise.
        shortfall = evaluations >= options.max_evaluations ? Shortfall::budget : Shortfall::roundoff;
    }
    return {best.value, best.error, evaluations, shortfall};
}

}  // namespace

Estimate nsum(const BatchFunction& f, double start, double stop, const Options& options) {
    if (!is_integer(start)) {
        throw InvalidArgument("start must be an integer of magnitude at most 2**53");
    }
    if (!(is_integer(stop) || stop == inf)) {
        throw InvalidArgument("stop must be an integer of magnitude at most 2**53, or math.inf");
    }
    if (start > stop) {
        throw InvalidArgument("start must not exceed stop");
    }
    // Written as !(x >= 0) so that NaN tolerances are refused too.
    if (!(options.rtol >= 0.0) || !(options.atol >= 0.0)) {
        throw InvalidArgument("rtol and atol must be non-negative numbers");
    }
    if (options.max_evaluations < 1) {
        throw InvalidArgument("max_evaluations must be at least 1");
    }
    // stop = +inf takes the infinite path; any other stop is by now an integer no less than start.
    if (stop == inf) {
        return infinite_sum(f, start, options);
    }
    return finite_sum(f, start, stop, options);
}

}  // namespace orvane::PreciseSums
