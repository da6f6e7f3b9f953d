#include "integration/precise_rule.hpp"

#include <algorithm>
#include <cmath>

#include "integration/gauss_kronrod_21.hpp"
#include "numerics/constants.hpp"

namespace orvane::PreciseIntegration::detail {

using numerics::eps;
using numerics::inf;
using numerics::smallest_normal;

// The share of the odd null rule in the error (Berntsen, Espelid and
// Sorevik, 1991, "Error estimation in automatic quadrature routines", ACM
// TOMS 17, use null rules of both parities for the same reason).
constexpr double odd_share = 0.1;

// Sizes of the components of f of degrees 13-14, 15-16, 17-18 and 19-20
// along the polynomials orthonormal under the Kronrod weights (null rules,
// Berntsen and Espelid, 1991): those of a resolved f fall off geometrically,
// as its Legendre coefficients do (the evidence of P. Gonnet, 2010,
// "Increasing the reliability of adaptive quadrature using explicit
// interpolants", ACM TOMS 37), those of an f that the nodes do not resolve
// (a jump, a kink, an unresolved peak or oscillation) do not.
namespace {

constexpr std::size_t null_pairs = 4;

void null_components(const double* g, double largest, Interval& interval, double half) {
    namespace gk = gauss_kronrod_21;
    std::array<double, null_pairs> pair{};
    for (std::size_t j = 0; j < null_pairs; ++j) {
        double even = 0.0;
        double odd = 0.0;
        for (std::size_t k = 0; k < rule_size; ++k) {
            even += gk::null_rules[2 * j][k] * g[k];
            odd += gk::null_rules[2 * j + 1][k] * g[k];
        }
        pair[j] = std::hypot(even, odd);
    }
    // Rounding in the samples alone gives components of about eps |f|.
    const double noise = 100.0 * eps * largest;
    bool decaying = true;
    for (std::size_t j = 1; j < null_pairs; ++j) {
        decaying = decaying && pair[j] <= std::max(0.5 * pair[j - 1], noise);
    }
    interval.decaying = decaying;
    // A unit component along an orthonormal polynomial integrates to at most sqrt(2) over [-1, 1].
    interval.tail = std::sqrt(2.0) * half * pair[null_pairs - 1];
    // The components the rule misses start at degree 32, six pairs above the
    // last; falling at the slowest rate seen, four pairs' worth and a factor
    // 10 to spare (Berntsen and Espelid extrapolate the same way, with a
    // factor 10 and a floor on the rate).
    double rate = 0.0;
    for (std::size_t j = 1; j < null_pairs; ++j) {
        if (pair[j] > noise) {
            rate = std::max(rate, pair[j] / pair[j - 1]);
        }
    }
    interval.decay_error = decaying ? 10.0 * interval.tail * std::pow(rate, 4) : inf;
}

}  // namespace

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
    double odd = 0.0;
    for (std::size_t k = 0; k < 10; ++k) {
        const double pair = g[k] + g[rule_size - 1 - k];
        odd += gk::odd_null_weights[k] * (g[rule_size - 1 - k] - g[k]);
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
    result.centre_value = g[10];
    for (std::size_t k = 0; k < rule_size; ++k) {
        result.reach_hi += gk::end_weights[k] * g[k];
        result.reach_lo += gk::end_weights[k] * g[rule_size - 1 - k];
    }
    result.value = kronrod * half;
    result.magnitude = absolute * half;
    deviation *= half;
    // |K - G| sees only the sums f(c + u) + f(c - u): samples antisymmetric
    // about the centre (a staircase) make it exactly 0 at any error. The odd
    // null rule sees the differences; a tenth of it changes nothing where
    // |K - G| measures the error, and only ends such accidents.
    double error = std::max(std::fabs(kronrod - gauss), odd_share * std::fabs(odd)) * half;
    if (deviation != 0.0 && error != 0.0) {
        const double scaled = 200.0 * error / deviation;
        error = deviation * std::min(1.0, scaled * scaled);
    }
    null_components(g, result.largest, result, half);
    error = std::min(error, result.decay_error);
    if (result.magnitude > smallest_normal / (50.0 * eps)) {
        error = std::max(50.0 * eps * result.magnitude, error);
    }
    result.error = error;
    std::array<double, rule_size - 1> steps{};
    for (std::size_t k = 0; k + 1 < rule_size; ++k) {
        steps[k] = std::fabs(g[k + 1] - g[k]);
        if (steps[k] > steps[result.steepest]) {
            result.steepest = k;
        }
    }
    const std::size_t k = result.steepest;
    result.steepest_lo = g[k];
    result.steepest_hi = g[k + 1];
    const double beside = std::max(k > 0 ? steps[k - 1] : 0.0, k + 2 < rule_size ? steps[k + 1] : 0.0);
    result.steepest_ratio = beside > 0.0 ? steps[k] / beside : steps[k] > 0.0 ? inf : 0.0;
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
