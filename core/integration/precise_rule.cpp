#include "integration/precise_rule.hpp"

#include <algorithm>
#include <cmath>

#include "integration/gauss_kronrod_21.hpp"
#include "integration/kronrod_patterson.hpp"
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

// A rule of the nested sequence: its nodes on [-1, 1] in increasing x, its
// weights, which nodes are new beside the rule before it, its null rules of
// the eight highest degrees (row by row), and the power of the slowest decay
// rate that carries the last pair's size to the components it misses: two
// thirds of the pairs between them (6 for 21 points, exact to degree 31;
// 12 for 43, exact to 65; 23 for 87, exact to 131).
struct Extension {
    const double* nodes;
    const double* weights;
    const bool* added;
    const double* null_rules;
    const double* end_weights;
    int decay_power;
};

constexpr std::array<Extension, 2> extensions{{
    {kronrod_patterson::nodes_43, kronrod_patterson::weights_43, kronrod_patterson::added_43,
     kronrod_patterson::null_rules_43, kronrod_patterson::end_weights_43, 8},
    {kronrod_patterson::nodes_87, kronrod_patterson::weights_87, kronrod_patterson::added_87,
     kronrod_patterson::null_rules_87, kronrod_patterson::end_weights_87, 15},
}};

constexpr int decay_power_21 = 4;

// Returns the largest pair.
double null_components(const double* g, std::size_t size, const double* null_rules, int decay_power, double largest,
                       Interval& interval, double half) {
    std::array<double, null_pairs> pair{};
    for (std::size_t j = 0; j < null_pairs; ++j) {
        double even = 0.0;
        double odd = 0.0;
        for (std::size_t k = 0; k < size; ++k) {
            even += null_rules[2 * j * size + k] * g[k];
            odd += null_rules[(2 * j + 1) * size + k] * g[k];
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
    // The last pair at most an eighth of the largest, and still falling: the
    // components of an f analytic in an ellipse about the interval whose
    // sum of semi-axes is at least sqrt(2) times its half-width (pairs
    // rise and fall about such a decay where a pole is near an end).
    const double highest = *std::max_element(pair.begin(), pair.end() - 1);
    interval.smooth = pair[null_pairs - 1] <= std::max(0.125 * highest, noise) &&
                      pair[null_pairs - 1] <= std::max(pair[null_pairs - 2], noise);
    // A unit component along an orthonormal polynomial integrates to at most sqrt(2) over [-1, 1].
    interval.tail = std::sqrt(2.0) * half * pair[null_pairs - 1];
    // Falling at the slowest rate seen, with a factor 10 to spare (Berntsen
    // and Espelid extrapolate the same way, with a factor 10 and a floor on
    // the rate).
    double rate = 0.0;
    for (std::size_t j = 1; j < null_pairs; ++j) {
        if (pair[j] > noise) {
            rate = std::max(rate, pair[j] / pair[j - 1]);
        }
    }
    interval.decay_error = decaying ? 10.0 * interval.tail * std::pow(rate, decay_power) : inf;
    return *std::max_element(pair.begin(), pair.end());
}

// Where the samples may be extended later, they are kept.
void keep_samples(Interval& interval, const double* g, std::size_t size) {
    if (interval.smooth && interval.rule < extensions.size()) {
        interval.samples.assign(g, g + size);
    } else {
        interval.samples.clear();
        interval.samples.shrink_to_fit();
    }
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
    null_components(g, rule_size, &gk::null_rules[0][0], decay_power_21, result.largest, result, half);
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
    keep_samples(result, g, rule_size);
    return result;
}

double missed_at_ends(const Interval& interval) {
    const double outermost = interval.rule == 0 ? gauss_kronrod_21::nodes[0] : -extensions[interval.rule - 1].nodes[0];
    const double gap = (1.0 - outermost) * (0.5 * interval.hi - 0.5 * interval.lo);
    double missed = 0.0;
    if (!std::isnan(interval.at_lo)) {
        missed += std::fabs(interval.at_lo - interval.reach_lo) * gap;
    }
    if (!std::isnan(interval.at_hi)) {
        missed += std::fabs(interval.at_hi - interval.reach_hi) * gap;
    }
    return missed;
}

std::vector<double> added_nodes_on(const Interval& interval) {
    const Extension& rule = extensions[interval.rule];
    const double centre = 0.5 * interval.lo + 0.5 * interval.hi;
    const double half = 0.5 * interval.hi - 0.5 * interval.lo;
    std::vector<double> t;
    for (std::size_t k = 0; k < extension_sizes[interval.rule]; ++k) {
        if (rule.added[k]) {
            t.push_back(centre + half * rule.nodes[k]);
        }
    }
    return t;
}

Interval extend(const Interval& interval, const double* added) {
    const Extension& rule = extensions[interval.rule];
    const std::size_t size = extension_sizes[interval.rule];
    std::vector<double> g(size);
    for (std::size_t k = 0, old = 0, fresh = 0; k < size; ++k) {
        g[k] = rule.added[k] ? added[fresh++] : interval.samples[old++];
    }
    const double half = 0.5 * interval.hi - 0.5 * interval.lo;
    double value = 0.0;
    double absolute = 0.0;
    Interval result = interval;
    for (std::size_t k = 0; k < size; ++k) {
        value += rule.weights[k] * g[k];
        absolute += rule.weights[k] * std::fabs(g[k]);
        result.largest = std::max(result.largest, std::fabs(g[k]));
    }
    const double mean = 0.5 * value;
    double deviation = 0.0;
    for (std::size_t k = 0; k < size; ++k) {
        deviation += rule.weights[k] * std::fabs(g[k] - mean);
    }
    deviation *= half;
    result.rule = interval.rule + 1;
    result.reach_lo = 0.0;
    result.reach_hi = 0.0;
    for (std::size_t k = 0; k < size; ++k) {
        result.reach_hi += rule.end_weights[k] * g[k];
        result.reach_lo += rule.end_weights[k] * g[size - 1 - k];
    }
    result.missed = missed_at_ends(result);
    result.value = value * half;
    result.magnitude = absolute * half;
    // The difference is the smaller rule's error; squared and scaled, as in
    // apply_rule, it stands for the larger one's, whose degree is about twice.
    double error = std::fabs(result.value - interval.value);
    if (deviation != 0.0 && error != 0.0) {
        const double scaled = 200.0 * error / deviation;
        error = deviation * std::min(1.0, scaled * scaled);
    }
    const double top = null_components(g.data(), size, rule.null_rules, rule.decay_power, result.largest, result, half);
    if (result.decaying) {
        error = std::min(error, result.decay_error);
    } else if (!result.smooth) {
        // A symmetric rule's difference cannot see samples antisymmetric about
        // the centre: where the components do not fall, their size is the error.
        error = std::max(error, std::sqrt(2.0) * half * top);
    }
    if (result.magnitude > smallest_normal / (50.0 * eps)) {
        error = std::max(50.0 * eps * result.magnitude, error);
    }
    result.error = error + result.missed;
    keep_samples(result, g.data(), size);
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
