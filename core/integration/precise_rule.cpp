#include "integration/precise_rule.hpp"

#include <algorithm>
#include <cmath>

#include "integration/gauss_kronrod_21.hpp"
#include "numerics/constants.hpp"

namespace orvane::PreciseIntegration::detail {

using numerics::eps;
using numerics::smallest_normal;

std::array<double, rule_size> nodes_on(double lo, double hi) {
    namespace gk = gauss_kronrod_21;
    const double centre = 0.5 * lo + 0.5 * hi;
    const double half = 0.5 * hi - 0.5 * lo;
    std::array<double, rule_size> t{};
    for (std::size_t k = 0; k < 10; ++k) {
        t[k] = centre - half * gk::nodes[k];
        t[rule_size - 1 - k] = centre + half * gk::nodes[k];
    }
    t[10] = centre;
    return t;
}

Interval apply_rule(double lo, double hi, const double* g) {
    namespace gk = gauss_kronrod_21;
    const double half = 0.5 * hi - 0.5 * lo;
    double kronrod = gk::kronrod_weights[10] * g[10];
    double gauss = 0.0;
    double absolute = gk::kronrod_weights[10] * std::fabs(g[10]);
    for (std::size_t k = 0; k < 10; ++k) {
        const double pair = g[k] + g[rule_size - 1 - k];
        kronrod += gk::kronrod_weights[k] * pair;
        absolute += gk::kronrod_weights[k] * (std::fabs(g[k]) + std::fabs(g[rule_size - 1 - k]));
        if (k % 2 == 1) {
            gauss += gk::gauss_weights[k / 2] * pair;
        }
    }
    const double mean = 0.5 * kronrod;
    double deviation = gk::kronrod_weights[10] * std::fabs(g[10] - mean);
    for (std::size_t k = 0; k < 10; ++k) {
        deviation += gk::kronrod_weights[k] * (std::fabs(g[k] - mean) + std::fabs(g[rule_size - 1 - k] - mean));
    }
    Interval result;
    result.lo = lo;
    result.hi = hi;
    for (std::size_t k = 0; k < rule_size; ++k) {
        result.largest = std::max(result.largest, std::fabs(g[k]));
    }
    result.centre = std::fabs(g[10]);
    result.value = kronrod * half;
    result.magnitude = absolute * half;
    deviation *= half;
    double error = std::fabs((kronrod - gauss) * half);
    if (deviation != 0.0 && error != 0.0) {
        const double scaled = 200.0 * error / deviation;
        error = deviation * std::min(1.0, scaled * scaled);
    }
    if (result.magnitude > smallest_normal / (50.0 * eps)) {
        error = std::max(50.0 * eps * result.magnitude, error);
    }
    result.error = error;
    return result;
}

std::vector<Piece> pieces_of(double lo, double hi, const std::vector<double>& cuts) {
    std::vector<double> ends{lo};
    ends.insert(ends.end(), cuts.begin(), cuts.end());
    ends.push_back(hi);
    if (std::isinf(lo) && std::isinf(hi) && cuts.empty()) {
        ends = {lo, -1.0, 1.0, hi};
    } else {
        if (std::isinf(lo) && ends[1] - 1.0 < ends[1]) {
            ends.insert(ends.begin() + 1, ends[1] - 1.0);
        }
        if (std::isinf(hi) && ends[ends.size() - 2] + 1.0 > ends[ends.size() - 2]) {
            ends.insert(ends.end() - 1, ends[ends.size() - 2] + 1.0);
        }
    }
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
        const double a = ends[i];
        const double b = ends[i + 1];
        const Map map = std::isinf(a) ? Map::to_minus_infinity : std::isinf(b) ? Map::to_plus_infinity : Map::identity;
        pieces.push_back({a, b, map});
    }
    return pieces;
}

}  // namespace orvane::PreciseIntegration::detail
