#include "series/precise.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "errors.hpp"
#include "numerics/constants.hpp"
#include "series/precise_analytic.hpp"
#include "series/precise_stages.hpp"

namespace orvane::PreciseSeries {

namespace {

using namespace detail;
using numerics::inf;
using numerics::nan;

constexpr int last_degree = 128;
// Widening stops once the interpolant needs this many coefficients: wider
// intervals only cost evaluations and amplify the noise of the low terms.
constexpr int wide_enough = 60;
constexpr double narrowing = 0.6;
constexpr int narrower_intervals = 3;
constexpr int most_narrower_intervals = 12;
constexpr int short_enough = 20;
// Halvings of the first interval before giving up on f being finite, and
// doublings before taking f for a polynomial.
constexpr int max_halvings = 60;
constexpr int max_doublings = 16;
// Coefficients computed for the radius fit, whatever n is.
constexpr int radius_terms = 24;

// Meets the tolerance: relative to the coefficient or, for one as small as
// its error, to the geometric mean of its neighbours, or failing that to
// f's size on its interval.
bool meets(const Coefficients& c, std::size_t k, double rtol) {
    const double e = c.errors[k];
    const double below = k > 0 ? std::abs(c.values[k - 1]) : 0.0;
    const double above = k + 1 < c.values.size() ? std::abs(c.values[k + 1]) : 0.0;
    double size = std::max(std::abs(c.values[k]), std::sqrt(below * above));
    if (size <= e) {
        size = c.scales[k];
    }
    return e <= rtol * size;
}

// Each coefficient from the candidate where its error is least, the error then reported
// with the candidate's safety factor.
Coefficients least_error(const std::vector<Coefficients>& candidates) {
    Coefficients best;
    for (std::size_t k = 0; k < candidates.front().values.size(); ++k) {
        const Coefficients* chosen = &candidates.front();
        for (const Coefficients& c : candidates) {
            if (c.errors[k] < chosen->errors[k]) {
                chosen = &c;
            }
        }
        best.values.push_back(chosen->values[k]);
        best.errors.push_back(chosen->errors[k] * chosen->safety);
        best.scales.push_back(chosen->scales[k]);
    }
    return best;
}

void check_arguments(double a, int n, const Options& options) {
    if (!std::isfinite(a)) {
        throw InvalidArgument("a must be finite");
    }
    if (n < 1 || n > max_terms) {
        throw InvalidArgument("n must be between 1 and " + std::to_string(max_terms));
    }
    if (!(options.rtol > 0.0) || !std::isfinite(options.rtol)) {
        throw InvalidArgument("rtol must be positive and finite");
    }
    if (options.max_evaluations < first_degree + 1) {
        throw InvalidArgument("max_evaluations must be at least " + std::to_string(first_degree + 1));
    }
}

// The interpolants of the intervals tried that reached the noise or the
// degree cap, in the order tried, and whether the budget ended the search.
struct Intervals {
    std::vector<Interpolant> found;
    bool budget = false;
    bool unresolved = false;  // an interval's nodes rounded onto each other
    bool not_a_number = false;  // f was not finite on an interval
};

Intervals interpolate_intervals(Sampler& sample, double a) {
    Intervals intervals;
    std::vector<Interpolant>& found = intervals.found;
    bool& budget = intervals.budget;
    const auto attempt = [&](double r) {
        Interpolant p = interpolate(sample, a, r, last_degree);
        budget = budget || p.outcome == Outcome::budget;
        // Narrower intervals would only round their nodes together more.
        intervals.unresolved = intervals.unresolved || p.outcome == Outcome::unresolved;
        intervals.not_a_number = intervals.not_a_number || p.outcome == Outcome::not_a_number;
        const bool converged = p.outcome == Outcome::converged;
        if (converged || p.outcome == Outcome::slow) {
            found.push_back(std::move(p));
        }
        return converged;
    };

    // The widest interval that converges: double from r0 while the series
    // stays short, halve while it fails, then bisect between the two.
    double good = 0.0;
    double bad = 0.0;
    double r = 0.5 * std::max(1.0, std::abs(a));
    for (int doublings = 0, halvings = 0; halvings < max_halvings && !budget && !intervals.unresolved;) {
        if (attempt(r)) {
            good = r;
            if (bad > 0.0 || found.back().kept >= wide_enough || doublings == max_doublings) {
                break;
            }
            r *= 2.0;
            ++doublings;
        } else {
            bad = r;
            if (good > 0.0) {
                break;
            }
            r *= 0.5;
            ++halvings;
        }
    }
    if (good > 0.0 && bad > 0.0) {
        for (const double step : {std::sqrt(2.0), std::pow(2.0, 0.25)}) {
            if (budget) {
                break;
            }
            const double middle = good * step;
            (attempt(middle) ? good : bad) = middle;
        }
    }
    // Narrower intervals until the interpolant is short, where the low coefficients are
    // best: after three for a function like log(1 + x), more for one like exp(50 x),
    // whose values on the widest interval dwarf its first coefficients.
    if (good > 0.0) {
        double narrower = good;
        for (int i = 0; i < most_narrower_intervals && !budget && !intervals.unresolved; ++i) {
            narrower *= narrowing;
            if (attempt(narrower) && i + 1 >= narrower_intervals && found.back().kept <= short_enough) {
                break;
            }
        }
    }
    return intervals;
}

}  // namespace

Taylor taylor(const BatchFunction& f, double a, int n, const Options& options) {
    check_arguments(a, n, options);
    Sampler sample(f, options.max_evaluations);
    const int count = std::max(n + 1, radius_terms);
    const Intervals intervals = interpolate_intervals(sample, a);
    const std::vector<Interpolant>& found = intervals.found;
    const bool budget = intervals.budget;

    Taylor result;
    result.evaluations = sample.used();
    // Intervals that never reached the noise count only when none did.
    std::vector<Coefficients> candidates;
    for (const bool converged_only : {true, false}) {
        for (const Interpolant& p : found) {
            if (!converged_only || p.outcome == Outcome::converged) {
                candidates.push_back(monomial(p, count));
            }
        }
        if (!candidates.empty()) {
            break;
        }
    }
    if (candidates.empty()) {
        result.coefficients.assign(static_cast<std::size_t>(n), nan);
        result.errors.assign(static_cast<std::size_t>(n), inf);
        result.radius = nan;
        result.shortfall = budget || intervals.not_a_number || !intervals.unresolved
                               ? (budget ? Shortfall::budget : Shortfall::not_a_number)
                               : Shortfall::resolution;
        return result;
    }
    const auto all_met = [n, &options](const Coefficients& c) {
        for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
            if (!meets(c, k, options.rtol)) {
                return false;
            }
        }
        return true;
    };
    // The rational fit costs far more arithmetic than the polynomials, and no evaluations:
    // it is made only when they fall short.
    const bool any_converged =
        std::any_of(found.begin(), found.end(), [](const Interpolant& p) { return p.outcome == Outcome::converged; });
    Coefficients best = least_error(candidates);
    result.radius = radius_of_convergence(best);
    if (!all_met(best) && any_converged) {
        candidates.push_back(continued_coefficients(found, a, result.radius, best));
        best = least_error(candidates);
        result.radius = radius_of_convergence(best);
    }
    if (!any_converged) {
        result.radius = nan;
        if (intervals.unresolved) {
            // Every interval that f's scale needed rounded its nodes: the
            // wider ones, far from converged, bound nothing.
            std::fill(best.errors.begin(), best.errors.end(), inf);
        }
    }
    if (!all_met(best)) {
        // No interval's series settled: f is not analytic at a, or not at a scale tried.
        result.shortfall = budget                 ? Shortfall::budget
                           : intervals.unresolved ? Shortfall::resolution
                           : any_converged        ? Shortfall::roundoff
                                                  : Shortfall::divergence;
    }
    best.values.resize(static_cast<std::size_t>(n));
    best.errors.resize(static_cast<std::size_t>(n));
    result.coefficients = std::move(best.values);
    result.errors = std::move(best.errors);
    return result;
}

Taylor taylor(const ComplexBatchFunction& f, double a, int n, const Options& options) {
    check_arguments(a, n, options);
    return analytic_taylor(f, a, n, options);
}

}  // namespace orvane::PreciseSeries
