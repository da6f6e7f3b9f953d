#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "errors.hpp"
#include "integration/precise_fourier_adaptive.hpp"
#include "integration/precise_fourier_rule.hpp"
#include "integration/precise_weighted.hpp"
#include "numerics/chebyshev.hpp"
#include "numerics/constants.hpp"

namespace orvane::PreciseIntegration {

namespace {

using numerics::eps;

// The principal value of the integral of p(t) / t over [-1, 1], p = sum b_k
// T_k: the even T_k contribute nothing (odd integrands), and the odd ones
// m_k = integral of T_k(t) / t follow from T_{k+2} = 2t T_{k+1} - T_k:
// m_1 = 2, m_{k+2} = 2 integral of T_{k+1} - m_k = 4 / (1 - (k+1)^2) - m_k.
// `magnitude` receives sum |b_k m_k|, the scale of its rounding.
double principal_value_of(const std::vector<double>& b, double& magnitude) {
    double moment = 2.0;
    double sum = 0.0;
    magnitude = 0.0;
    for (std::size_t k = 1; k < b.size(); k += 2) {
        sum += b[k] * moment;
        magnitude += std::fabs(b[k] * moment);
        const auto next = static_cast<double>(k + 1);
        moment = 4.0 / (1.0 - next * next) - moment;
    }
    return sum;
}

// The modified Clenshaw-Curtis rule on [c - d, c + d] (Piessens, de
// Doncker-Kapenga, Ueberhuber and Kahaner, 1983, QUADPACK, sec. 2.2.4, here
// on an interval symmetric about c, where the moments are exact rationals):
// f at the Fourier rule's 25 interior Chebyshev points, c among them (the
// ends c - d and c + d are not); the error is as that rule's
// (precise_fourier_rule.hpp).
Estimate symmetric_rule(const BatchFunction& f, double c, double d) {
    const auto nodes = detail::fourier_nodes(c - d, c + d);
    std::vector<double> values(nodes.size());
    f(nodes.data(), values.data(), nodes.size());
    const auto evaluations = static_cast<std::int64_t>(nodes.size());
    for (double value : values) {
        if (!std::isfinite(value)) {
            return {numerics::nan, numerics::inf, evaluations, Shortfall::roundoff};
        }
    }
    double magnitude = 0.0;
    double ignored = 0.0;
    const std::vector<double> b = numerics::open_chebyshev_coefficients(values);
    const double fine = principal_value_of(b, magnitude);
    const double rough = principal_value_of(numerics::open_chebyshev_coefficients(detail::fourier_coarse(values.data())), ignored);
    // |m_k| stays below 4: the tail bound, doubled, bounds the moments' sum beyond the degree.
    const double error = std::min(std::fabs(fine - rough), 2.0 * detail::tail_bound(b));
    return {fine, std::max(error, 50.0 * eps * magnitude), evaluations, Shortfall::none};
}

}  // namespace

Estimate principal_value(const BatchFunction& f, double a, double b, double c, const Options& options) {
    if (std::isnan(a) || std::isnan(b)) {
        throw InvalidArgument("the bounds a and b must not be NaN");
    }
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    if (!(c > lo && c < hi)) {
        throw InvalidArgument("the pole c must lie strictly between a and b");
    }
    if (!(options.rtol >= 0.0) || !(options.atol >= 0.0)) {
        throw InvalidArgument("rtol and atol must be non-negative numbers");
    }
    if (options.max_evaluations < 4 * evaluations_per_piece) {
        throw InvalidArgument("max_evaluations is below the first step's " +
                              std::to_string(4 * evaluations_per_piece) + " evaluations");
    }
    const double reach = std::min(c - lo, hi - c);
    // (f(c + s) - f(c - s)) / s, both points in one batch.
    const BatchFunction symmetric = [&](const double* s, double* values, std::size_t count) {
        std::vector<double> points(2 * count);
        for (std::size_t i = 0; i < count; ++i) {
            points[i] = c + s[i];
            points[count + i] = c - s[i];
        }
        std::vector<double> both(2 * count);
        f(points.data(), both.data(), 2 * count);
        for (std::size_t i = 0; i < count; ++i) {
            values[i] = (both[i] - both[count + i]) / s[i];
        }
    };
    const BatchFunction over_distance = [&](const double* x, double* values, std::size_t count) {
        f(x, values, count);
        for (std::size_t i = 0; i < count; ++i) {
            values[i] /= x[i] - c;
        }
    };
    Options half = options;
    half.atol = 0.5 * options.atol;
    // The rule first; where it falls short, the subtracted integrand adaptively
    // (it counts evaluations of f, two per point).
    Estimate total = symmetric_rule(f, c, reach);
    if (!(total.error <= std::max(half.atol, half.rtol * std::fabs(total.value)))) {
        const std::int64_t spent = total.evaluations;
        Options symmetric_options = half;
        symmetric_options.max_evaluations = (options.max_evaluations - spent) / 2;
        total = integral(symmetric, 0.0, reach, {}, symmetric_options);
        total.evaluations = 2 * total.evaluations + spent;
    }
    const bool left_rest = c - lo > reach;
    const bool right_rest = hi - c > reach;
    if ((left_rest || right_rest) && total.shortfall != Shortfall::not_a_number) {
        half.max_evaluations = options.max_evaluations - total.evaluations;
        const double from = left_rest ? lo : c + reach;
        const double to = left_rest ? c - reach : hi;
        Estimate rest{0.0, numerics::inf, 0, Shortfall::budget};
        if (half.max_evaluations >= evaluations_per_piece) {
            // Clenshaw-Curtis where both ends are finite, as the rule above;
            // Gauss-Kronrod takes an infinite end.
            rest = std::isfinite(from) && std::isfinite(to)
                       ? detail::fourier_adaptive(over_distance, from, to, 0.0, Oscillation::cos, half.rtol, half.atol,
                                                  half.max_evaluations, {left_rest, !left_rest})
                       : integral(over_distance, from, to, {}, half);
        }
        total.value += rest.value;
        total.error += rest.error;
        total.evaluations += rest.evaluations;
        if (total.shortfall == Shortfall::none) {
            total.shortfall = rest.shortfall;
        }
    }
    if (a > b) {
        total.value = -total.value;
    }
    return total;
}

}  // namespace orvane::PreciseIntegration
