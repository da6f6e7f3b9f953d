#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "errors.hpp"
#include "integration/precise_weighted.hpp"
#include "numerics/constants.hpp"

namespace orvane::PreciseIntegration {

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
    // The symmetric part counts evaluations of f, two per point.
    Options symmetric_options = half;
    symmetric_options.max_evaluations = options.max_evaluations / 2;
    Estimate total = integral(symmetric, 0.0, reach, {}, symmetric_options);
    total.evaluations *= 2;
    const bool left_rest = c - lo > reach;
    const bool right_rest = hi - c > reach;
    if ((left_rest || right_rest) && total.shortfall != Shortfall::not_a_number) {
        half.max_evaluations = options.max_evaluations - total.evaluations;
        const double from = left_rest ? lo : c + reach;
        const double to = left_rest ? c - reach : hi;
        const Estimate rest = half.max_evaluations >= evaluations_per_piece
                                  ? integral(over_distance, from, to, {}, half)
                                  : Estimate{0.0, numerics::inf, 0, Shortfall::budget};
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
