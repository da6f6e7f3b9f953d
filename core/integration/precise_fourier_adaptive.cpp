#include "integration/precise_fourier_adaptive.hpp"

#include <algorithm>
#include <cmath>
#include <queue>
#include <vector>

#include "integration/precise_fourier_rule.hpp"
#include "numerics/constants.hpp"

namespace orvane::PreciseIntegration::detail {

namespace {

using numerics::eps;
using numerics::inf;
using numerics::nan;

// The rule applied on each span, in one batch; the shortfall that f's values
// force (NaN, infinity), if any.
Shortfall evaluate(const BatchFunction& f, const std::vector<std::pair<double, double>>& spans, double omega,
                   std::vector<FourierPiece>& pieces) {
    std::vector<double> points;
    for (const auto& [lo, hi] : spans) {
        const auto nodes = fourier_nodes(lo, hi);
        points.insert(points.end(), nodes.begin(), nodes.end());
    }
    std::vector<double> values(points.size());
    f(points.data(), values.data(), points.size());
    Shortfall shortfall = Shortfall::none;
    for (double value : values) {
        if (std::isnan(value)) {
            return Shortfall::not_a_number;
        }
        if (std::isinf(value)) {
            shortfall = Shortfall::divergence;
        }
    }
    for (std::size_t i = 0; i < spans.size(); ++i) {
        pieces.push_back(
            apply_fourier_rule(spans[i].first, spans[i].second, omega, values.data() + i * fourier_rule_size));
    }
    return shortfall;
}

// An interval at a singular end goes to the plain integrator when its theta
// is at most this, and its error is more than this fraction of its parent's.
constexpr double plain_theta = 2.0;
constexpr double slow_halving = 1e-3;

// The integral of f(x) w(omega x) over [from, to] by precise.hpp's integrator.
Estimate plain(const BatchFunction& f, double from, double to, double omega, Oscillation weight, double atol,
               std::int64_t budget) {
    const BatchFunction weighted = [&](const double* x, double* values, std::size_t count) {
        f(x, values, count);
        for (std::size_t i = 0; i < count; ++i) {
            values[i] *= weight == Oscillation::cos ? std::cos(omega * x[i]) : std::sin(omega * x[i]);
        }
    };
    Options options;
    options.rtol = 0.0;
    options.atol = atol;
    options.max_evaluations = budget;
    return integral(weighted, from, to, {}, options);
}

}  // namespace

Estimate fourier_adaptive(const BatchFunction& f, double lo, double hi, double omega, Oscillation weight, double rtol,
                          double atol, std::int64_t max_evaluations, SingularEnds singular) {
    constexpr auto per_rule = static_cast<std::int64_t>(fourier_rule_size);
    if (max_evaluations < per_rule) {  // what a sum of cycles has left
        return {0.0, inf, 0, Shortfall::budget};
    }
    std::vector<FourierPiece> pieces;
    const auto value_of = [weight](const FourierPiece& piece) {
        return weight == Oscillation::cos ? piece.cosine : piece.sine;
    };
    const auto by_error = [&pieces](std::size_t left, std::size_t right) {
        return pieces[left].error < pieces[right].error;
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(by_error)> largest(by_error);
    std::vector<bool> live;
    // Each piece's parent's error: halving a smooth f's piece divides the
    // error by thousands, at a singular end only by a few.
    std::vector<double> inherited{inf};
    std::int64_t evaluations = per_rule;
    Shortfall shortfall = evaluate(f, {{lo, hi}}, omega, pieces);
    if (shortfall == Shortfall::not_a_number) {
        return {nan, inf, evaluations, shortfall};
    }
    live.push_back(true);
    largest.push(0);
    double value = value_of(pieces[0]);
    double error = pieces[0].error;
    // The moments' rounding is relative to the weighted integral, about
    // the integral of |f| over 1 + theta.
    double rounding = 50.0 * eps * pieces[0].magnitude / (1.0 + std::fabs(omega) * 0.5 * (hi - lo));
    // Every error is at least its interval's rounding: twice their sum
    // stops the halving once they all are, whatever the updates' rounding.
    const auto tolerance = [&] { return std::max({atol, rtol * std::fabs(value), 2.0 * rounding}); };
    while (shortfall == Shortfall::none && error > tolerance()) {
        if (evaluations + 2 * per_rule > max_evaluations) {
            shortfall = Shortfall::budget;
            break;
        }
        if (largest.empty()) {
            shortfall = Shortfall::roundoff;
            break;
        }
        const std::size_t worst = largest.top();
        const FourierPiece parent = pieces[worst];
        const auto rounding_of = [omega](const FourierPiece& piece) {
            return 50.0 * eps * piece.magnitude / (1.0 + std::fabs(omega) * 0.5 * (piece.hi - piece.lo));
        };
        const bool at_singular_end = (singular.lo && parent.lo == lo) || (singular.hi && parent.hi == hi);
        if (at_singular_end && std::fabs(omega) * (0.5 * parent.hi - 0.5 * parent.lo) <= plain_theta &&
            parent.error > slow_halving * inherited[worst]) {
            if (evaluations + evaluations_per_piece > max_evaluations) {
                shortfall = Shortfall::budget;
                break;
            }
            largest.pop();  // final: not halved again
            const Estimate piece =
                plain(f, parent.lo, parent.hi, omega, weight, 0.25 * tolerance(), max_evaluations - evaluations);
            evaluations += piece.evaluations;
            FourierPiece& replaced = pieces[worst];
            (weight == Oscillation::cos ? replaced.cosine : replaced.sine) = piece.value;
            replaced.error = piece.error;
            value += piece.value - value_of(parent);
            error += piece.error - parent.error;
            rounding -= rounding_of(parent);
            shortfall = piece.shortfall;
            continue;
        }
        const double mid = 0.5 * parent.lo + 0.5 * parent.hi;
        if (!(parent.hi - parent.lo > 100.0 * eps * std::max(std::fabs(parent.lo), std::fabs(parent.hi)))) {
            shortfall = Shortfall::roundoff;
            break;
        }
        largest.pop();
        live[worst] = false;
        shortfall = evaluate(f, {{parent.lo, mid}, {mid, parent.hi}}, omega, pieces);
        evaluations += 2 * per_rule;
        if (shortfall == Shortfall::not_a_number) {
            break;
        }
        for (std::size_t i = pieces.size() - 2; i < pieces.size(); ++i) {
            live.push_back(true);
            inherited.push_back(parent.error);
            largest.push(i);
        }
        value -= value_of(parent);
        error -= parent.error;
        rounding -= rounding_of(parent);
        for (std::size_t i = pieces.size() - 2; i < pieces.size(); ++i) {
            value += value_of(pieces[i]);
            error += pieces[i].error;
            rounding += rounding_of(pieces[i]);
        }
    }
    // The totals again from the live pieces, free of the updates' rounding.
    value = 0.0;
    error = 0.0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (live[i]) {
            value += value_of(pieces[i]);
            error += pieces[i].error;
        }
    }
    if (shortfall == Shortfall::not_a_number) {
        return {nan, inf, evaluations, shortfall};
    }
    if (shortfall == Shortfall::divergence) {
        return {value, inf, evaluations, shortfall};
    }
    // omega x beyond what doubles hold (the weight's phase is lost): no value.
    if (std::isnan(value) || std::isnan(error)) {
        return {nan, inf, evaluations, Shortfall::resolution};
    }
    return {value, error, evaluations, shortfall};
}

}  // namespace orvane::PreciseIntegration::detail
