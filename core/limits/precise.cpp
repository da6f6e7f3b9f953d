#include "limits/precise.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "errors.hpp"
#include "limits/precise_estimates.hpp"
#include "numerics/constants.hpp"
#include "numerics/least_squares.hpp"

namespace orvane::PreciseLimits {

namespace {

using numerics::inf;
using numerics::nan;
using namespace detail;

// About 1/2, and far from a simple fraction: sin(pi / t) and cos(pi t)
// would otherwise be sampled where they vanish.
constexpr double first_distance = 0.44721359549995793;
// The distances shrink by this factor. Not 2: on a grid of 2^-k the
// fractional parts of 1/t shift one binary digit a step, so that
// t floor(1/t) is exactly linear in t along runs of equal digits, and
// sin(1/t) stays at t times a constant wherever 1/t nears a multiple of pi.
constexpr double ratio = 2.1;
// Closer than this to 0, and farther than its inverse, the distances stop:
// 1/h would overflow soon after.
constexpr double smallest_distance = 1e-280;

constexpr std::size_t first_batch = 8;
constexpr std::size_t undefined_after = 24;       // leading NaNs that make a side undefined
constexpr std::size_t divergence_window = 10;     // differences that must grow
constexpr std::size_t oscillation_samples = 24;   // fewest samples for an oscillation verdict
constexpr std::size_t stagnation_samples = 16;    // samples past the best cell before giving up

struct Point {
    double t = 0.0;
    double h = 0.0;
};

// The k-th point of a side's walk, or false when the side has no closer
// point that differs from x.
bool walk_point(double x, int side, double h0, int k, Point& point) {
    if (std::isinf(x)) {
        const double t = side * std::pow(ratio, k) / h0;
        if (std::fabs(t) > 1.0 / smallest_distance) {
            return false;
        }
        point = {t, 1.0 / std::fabs(t)};
        return true;
    }
    const double t = x + side * h0 * std::pow(ratio, -k);
    const double h = side * (t - x);  // the distance actually taken, exact once t is near x
    const double ulp = std::nextafter(std::fabs(x), inf) - std::fabs(x);
    if (!std::isfinite(t) || !(h > 64.0 * ulp) || h < smallest_distance) {
        return false;
    }
    point = {t, h};
    return true;
}


// The sign of the infinity that the last `window` differences run to, or 0:
// they share a sign, the values move away from zero with them, and they do
// not shrink, neither geometrically in k nor like a power of k.
int divergence(const std::vector<double>& g, std::size_t window) {
    const std::size_t n = g.size();
    if (n < window + 1) {
        return 0;
    }
    const int direction = sign_of(g[n - 1] - g[n - 2]);
    if (direction == 0 || sign_of(g[n - 1]) != direction) {
        return 0;
    }
    std::vector<double> index, log_index, log_step;
    for (std::size_t i = n - window; i < n; ++i) {
        const double step = g[i] - g[i - 1];
        if (sign_of(step) != direction) {
            return 0;
        }
        index.push_back(static_cast<double>(i));
        log_index.push_back(std::log(static_cast<double>(i) + 3.0));
        log_step.push_back(std::log(std::fabs(step)));
    }
    if (window < 3) {
        return direction;  // too few steps for a rate; only an overflow asks this
    }
    return numerics::fit_line(index, log_step).slope > -0.02 && numerics::fit_line(log_index, log_step).slope > -1.5
               ? direction
               : 0;
}

// The spread of the 8 samples up to g[end] where they oscillate: three
// changes of direction among the 16 steps up to it (equal samples, as a
// piecewise constant f gives, neither change nor keep it), and a spread not
// below a quarter of the 8 samples' before; 0 otherwise.
double oscillation(const std::vector<double>& g, std::size_t end) {
    if (end < 16) {
        return 0.0;
    }
    int changes = 0;
    int previous = 0;
    for (std::size_t i = end - 15; i <= end; ++i) {
        const int direction = sign_of(g[i] - g[i - 1]);
        if (direction != 0) {
            changes += previous != 0 && direction != previous ? 1 : 0;
            previous = direction;
        }
    }
    const auto spread = [&g](std::size_t first) {
        const auto [low, high] = std::minmax_element(g.begin() + static_cast<std::ptrdiff_t>(first),
                                                     g.begin() + static_cast<std::ptrdiff_t>(first + 8));
        return *high - *low;
    };
    const double recent = spread(end - 7);
    return changes >= 3 && recent >= 0.25 * spread(end - 15) ? recent : 0.0;
}

bool oscillates(const std::vector<double>& g) {
    return g.size() >= oscillation_samples && oscillation(g, g.size() - 1) > 0.0;
}

// Samples at distances beyond the walk's first (h0 ratio^j, j = 1, 2, ...),
// into `farther`, farthest first, up to the first that is not a number.
// They show how a run of samples equal to `run` from the start of the walk
// was reached: four of them, and four more unless those four equal `run`
// too. Returns the evaluations made.
std::int64_t sample_farther(const BatchFunction& f, double x, int side, double h0, double run, std::int64_t budget,
                            std::vector<double>& farther) {
    std::vector<double> near_first;
    std::vector<double> points;
    std::vector<double> values;
    std::int64_t evaluations = 0;
    int j = 1;
    Point point;
    for (int batch = 0; batch < 2; ++batch) {
        points.clear();
        while (points.size() < 4 && evaluations + static_cast<std::int64_t>(points.size()) < budget &&
               walk_point(x, side, h0, -j, point)) {
            points.push_back(point.t);
            ++j;
        }
        if (points.empty()) {
            break;
        }
        values.resize(points.size());
        f(points.data(), values.data(), points.size());
        evaluations += static_cast<std::int64_t>(points.size());
        const auto defined = std::find_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); });
        near_first.insert(near_first.end(), values.begin(), defined);
        const bool all_run = std::all_of(values.begin(), values.end(), [run](double v) { return v == run; });
        if (defined != values.end() || all_run) {
            break;
        }
    }
    farther.assign(near_first.rbegin(), near_first.rend());
    return evaluations;
}

enum class Ending { none, budget, closest, undefined, overflow, stagnation, verdict };

SideLimit finite(double value, double error, std::int64_t evaluations, Shortfall shortfall) {
    return {{value, error, evaluations, shortfall}, true};
}

SideLimit infinite(int direction, std::int64_t evaluations) {
    return {{direction * inf, inf, evaluations, Shortfall::none}, true};
}

SideLimit no_limit(std::int64_t evaluations, Shortfall shortfall) {
    return {{nan, inf, evaluations, shortfall}, false};
}

// One side's walk, from `side` (+1 above x, -1 below; at an infinite x,
// +1 towards +infinity).
// `tolerance` receives the absolute tolerance the side's value was held to.
SideLimit one_side(const BatchFunction& f, double x, int side, double h0, std::int64_t budget, double rtol,
                   double& tolerance) {
    std::vector<double> h, g, points, distances, values;
    std::vector<double> farther;  // samples beyond the walk's first, farthest first
    bool probed_farther = false;
    std::int64_t evaluations = 0;
    std::size_t leading_nans = 0;
    int k = 0;
    int overflow = 0;  // the sign of an infinite value that ended the walk; 2 for NaN
    Ending ending = Ending::none;
    Cell best;
    tolerance = 0.0;
    int diverges = 0;
    bool oscillating = false;
    bool swings = false;  // the best cell's error is the spread of an oscillation

    while (ending == Ending::none) {
        const std::size_t want = std::min<std::size_t>(std::max(g.empty() ? first_batch : g.size() / 4, std::size_t{4}),
                                                       static_cast<std::size_t>(budget - evaluations));
        if (want == 0) {
            ending = Ending::budget;
            break;
        }
        points.clear();
        distances.clear();
        Point point;
        while (points.size() < want && walk_point(x, side, h0, k, point)) {
            points.push_back(point.t);
            distances.push_back(point.h);
            ++k;
        }
        if (points.empty()) {
            ending = Ending::closest;
            break;
        }
        values.assign(points.size(), 0.0);
        f(points.data(), values.data(), points.size());
        evaluations += static_cast<std::int64_t>(points.size());
        for (std::size_t i = 0; i < values.size() && ending == Ending::none; ++i) {
            if (std::isnan(values[i])) {
                if (g.empty()) {
                    if (++leading_nans >= undefined_after) {
                        ending = Ending::undefined;
                    }
                    continue;
                }
                overflow = 2;
                ending = Ending::overflow;
            } else if (std::isinf(values[i])) {
                overflow = sign_of(values[i]);
                ending = Ending::overflow;
            } else {
                h.push_back(distances[i]);
                g.push_back(values[i]);
            }
        }
        if (g.empty()) {
            if (ending == Ending::none && points.size() < want) {
                ending = Ending::closest;
            }
            continue;
        }

        if (!probed_farther && g.size() >= first_batch && run_start(g, g.size() - 1) < 4) {
            probed_farther = true;
            evaluations += sample_farther(f, x, side, h0, g.back(), budget - evaluations, farther);
        }
        best = best_cell(h, g, farther);
        // Samples that oscillate where the best cell ends (1 + 1e-9 sin(1/t)) are as uncertain
        // as their spread, however closely some cell fits them by chance.
        const double swing = oscillation(g, best.end);
        swings = swing > best.error;
        best.error = std::max(best.error, swing);
        tolerance = rtol * std::max(std::fabs(best.value), largest_magnitude(g, 0, best.end));
        // A firm estimate gives way only to steady growth entirely after it (exp(x)/x^100 falls
        // towards 0 up to x = 100), never to the noise of cancellation.
        const bool firm = is_firm(best, g);
        diverges = !firm || g.size() - 1 - best.end >= divergence_window ? divergence(g, divergence_window) : 0;
        // Samples that scatter once cancellation sets in follow an extrapolation closely
        // before; samples that oscillate from the start agree with none.
        const auto [low, high] = std::minmax_element(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(best.end + 1));
        oscillating = oscillates(g) && !(best.error <= std::max(1e-4 * std::fabs(best.value), 1e-6 * (*high - *low)));
        if (ending != Ending::none) {
            break;
        }
        // A value the last sample moves away from is not yet one to stop at.
        const bool settled = std::fabs(g.back() - best.value) <= std::fabs(g[best.end] - best.value) + best.error;
        if (diverges != 0 || (best.error <= tolerance && g.size() >= 5 && settled) || oscillating) {
            ending = Ending::verdict;
        } else if (g.size() >= oscillation_samples && g.size() - 1 - best.end >= stagnation_samples) {
            ending = Ending::stagnation;
        } else if (points.size() < want) {
            ending = Ending::closest;
        }
    }

    if (ending == Ending::overflow) {
        // Values that grow up to an overflow have no room left to show a rate: the sign of their
        // growth is the infinity, and growth that changes sign is an oscillation without bound.
        // After a firm estimate only growth since it counts, not the noise of cancellation.
        const std::size_t n = g.size();
        if (n == 0 && overflow != 2) {
            return infinite(overflow, evaluations);
        }
        const bool firm = is_firm(best, g);
        const std::size_t since = firm ? n - 1 - best.end : n - 1;
        const int grows = since >= 1 ? divergence(g, std::min<std::size_t>(since, 3)) : 0;
        if (grows != 0 && (overflow == 2 || overflow == grows)) {
            return infinite(grows, evaluations);
        }
        if (!firm && n >= 3 && std::fabs(g[n - 1]) > std::fabs(g[n - 2]) && std::fabs(g[n - 2]) > std::fabs(g[n - 3])
            && (sign_of(g[n - 1]) != sign_of(g[n - 2]) || sign_of(g[n - 2]) != sign_of(g[n - 3]))) {
            return no_limit(evaluations, Shortfall::none);
        }
    }
    if (g.empty()) {
        return no_limit(evaluations, ending == Ending::budget ? Shortfall::budget : Shortfall::not_a_number);
    }
    if (diverges != 0) {
        return infinite(diverges, evaluations);
    }
    if (best.error <= tolerance) {
        return finite(best.value, best.error, evaluations, Shortfall::none);
    }
    if (oscillating) {
        return no_limit(evaluations, Shortfall::none);
    }
    if (!(best.error < inf)) {
        return finite(g.back(), inf, evaluations, ending == Ending::budget ? Shortfall::budget : Shortfall::divergence);
    }
    Shortfall shortfall = Shortfall::divergence;
    if (swings) {
        shortfall = Shortfall::divergence;
    } else if (ending == Ending::stagnation || g.size() - 1 - best.end >= 4) {
        shortfall = Shortfall::roundoff;
    } else if (ending == Ending::budget) {
        shortfall = Shortfall::budget;
    } else if (ending == Ending::overflow) {
        shortfall = Shortfall::not_a_number;
    }
    return finite(best.value, best.error, evaluations, shortfall);
}

bool is_undefined(const SideLimit& side) {
    return !side.exists && side.estimate.shortfall == Shortfall::not_a_number;
}

// The worse of two shortfalls, in the order a reader should hear of them.
Shortfall worse(Shortfall a, Shortfall b) {
    const auto rank = [](Shortfall s) {
        switch (s) {
        case Shortfall::none:
            return 0;
        case Shortfall::roundoff:
        case Shortfall::resolution:
            return 1;
        case Shortfall::budget:
            return 2;
        case Shortfall::divergence:
        case Shortfall::oscillation:
        case Shortfall::overflow:
            return 3;
        case Shortfall::not_a_number:
            return 4;
        }
        return 4;
    };
    return rank(a) >= rank(b) ? a : b;
}

SideLimit join(const SideLimit& left, const SideLimit& right, double tolerance) {
    const std::int64_t evaluations = left.estimate.evaluations + right.estimate.evaluations;
    if (is_undefined(left) || is_undefined(right)) {
        SideLimit joined = is_undefined(left) ? right : left;
        joined.estimate.evaluations = evaluations;
        return joined;
    }
    const Shortfall shortfall = worse(left.estimate.shortfall, right.estimate.shortfall);
    if (!left.exists || !right.exists) {
        return no_limit(evaluations, shortfall);
    }
    const double a = left.estimate.value;
    const double b = right.estimate.value;
    if (std::isinf(a) || std::isinf(b)) {
        if (a == b) {
            return infinite(sign_of(a), evaluations);
        }
        // An infinite side against anything else: no limit, as sure as the infinite side.
        return no_limit(evaluations, std::isinf(a) && std::isinf(b) ? Shortfall::none
                                                                      : (std::isinf(a) ? right : left).estimate.shortfall);
    }
    // Sides closer than the tolerance are one limit even where their errors say otherwise.
    const double gap = std::fabs(a - b);
    const double errors = left.estimate.error + right.estimate.error;
    if (gap > std::max(2.0 * errors, tolerance)) {
        return no_limit(evaluations, Shortfall::none);
    }
    const SideLimit& better = left.estimate.error <= right.estimate.error ? left : right;
    const Shortfall joined = better.estimate.converged() ? Shortfall::none : shortfall;
    if (gap > errors) {
        return finite(a + (b - a) / 2.0, gap / 2.0 + better.estimate.error, evaluations, joined);
    }
    return finite(better.estimate.value, better.estimate.error, evaluations, joined);
}

}  // namespace

Limit limit(const BatchFunction& f, double x, Direction direction, const Options& options) {
    if (std::isnan(x)) {
        throw InvalidArgument("x must not be NaN");
    }
    if (x == inf && direction == Direction::right) {
        throw InvalidArgument("+inf can only be approached from the left");
    }
    if (x == -inf && direction == Direction::left) {
        throw InvalidArgument("-inf can only be approached from the right");
    }
    if (!(options.rtol > 0.0) || !std::isfinite(options.rtol)) {
        throw InvalidArgument("rtol must be positive and finite");
    }
    if (options.max_evaluations < 2) {
        throw InvalidArgument("max_evaluations must be at least 2");
    }
    const double h0 = first_distance * std::max(1.0, std::isinf(x) ? 1.0 : std::fabs(x) / 8.0);
    double tolerance = 0.0;
    if (std::isinf(x)) {
        return {one_side(f, x, x > 0 ? 1 : -1, h0, options.max_evaluations, options.rtol, tolerance), {}, {}};
    }
    if (direction != Direction::both) {
        const int side = direction == Direction::left ? -1 : 1;
        return {one_side(f, x, side, h0, options.max_evaluations, options.rtol, tolerance), {}, {}};
    }
    double right_tolerance = 0.0;
    const SideLimit left = one_side(f, x, -1, h0, options.max_evaluations / 2, options.rtol, tolerance);
    const SideLimit right = one_side(f, x, 1, h0, options.max_evaluations - left.estimate.evaluations, options.rtol,
                                     right_tolerance);
    return {join(left, right, std::max(tolerance, right_tolerance)), left, right};
}

}  // namespace orvane::PreciseLimits
