#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <vector>

// The pieces of the range and the 21-point Gauss-Kronrod rule applied on an
// interval of one, with its nested extensions to 43 and 87 points, for the
// precise integral (see precise.hpp).
namespace orvane::PreciseIntegration::detail {

constexpr std::size_t rule_size = 21;
// The extensions' sizes; an interval's `rule` is 0 for 21 points, then 1 and 2.
constexpr std::array<std::size_t, 2> extension_sizes{43, 87};

// How a piece's parameter t becomes x: t itself on a finite piece, and
// x = a + (1 - t) / t for t in (0, 1] on [a, inf) (mirrored on (-inf, b]).
enum class Map { identity, to_plus_infinity, to_minus_infinity };

struct Piece {
    double a;  // the open range of x, for the test that no node reaches an end
    double b;
    Map map;

    double x(double t) const {
        switch (map) {
        case Map::identity:
            return t;
        case Map::to_plus_infinity:
            return a + (1.0 - t) / t;
        case Map::to_minus_infinity:
            return b - (1.0 - t) / t;
        }
        return t;
    }

    // f(x) dx/dt, dividing twice so that f = 0 stays 0 where 1/t^2 overflows.
    double integrand(double value, double t) const { return map == Map::identity ? value : value / t / t; }
};

struct Interval {
    double lo = 0.0;  // in the piece's parameter t
    double hi = 0.0;
    double value = 0.0;
    double error = 0.0;
    double magnitude = 0.0;  // the integral of |f|
    double largest = 0.0;    // the largest |f dx/dt| at its nodes
    double centre = 0.0;     // |f dx/dt| at its centre node
    double known_lo = 0.0;   // |f dx/dt| at its ends where an ancestor's centre was (else 0)
    double known_hi = 0.0;
    double centre_value = 0.0;  // f dx/dt at its centre node
    // The interpolant of its samples at its ends, and f dx/dt there where an
    // ancestor's centre or a jump's side was sampled (else NaN).
    double reach_lo = 0.0;
    double reach_hi = 0.0;
    double at_lo = std::numeric_limits<double>::quiet_NaN();
    double at_hi = std::numeric_limits<double>::quiet_NaN();
    // The sizes of f's components of the rule's eight highest degrees (13 to 20
    // on 21 points) fall off, pair by pair, to rounding or below the rule's own
    // error: see smooth_on_first_samples.
    bool decaying = false;
    // The last pair is at most an eighth of the largest and below the one
    // before: decay with some scatter, enough to extend the rule.
    bool smooth = false;
    double tail = 0.0;  // the size, as an integral over the interval, of the last pair's components
    double decay_error = 0.0;  // the error their decay predicts (infinite unless decaying)
    std::size_t rule = 0;  // 0: the 21-point rule; k: its k-th extension
    double missed = 0.0;   // what check_ends added to the error
    // f dx/dt at the rule's nodes in increasing t, kept while the rule can be
    // extended and the components decay (else empty).
    std::vector<double> samples;
    // The neighbouring nodes with the largest difference of f dx/dt, the values
    // there, and how many times that difference is the larger of the
    // differences beside it (large: a jump between them).
    std::size_t steepest = 0;
    double steepest_lo = 0.0;
    double steepest_hi = 0.0;
    double steepest_ratio = 0.0;
    double searched = -1.0;  // where in t a search for a jump in it or an ancestor found none (else -1)
    bool distrusted = false;  // its error is the one its parent's centre value suggests
    std::size_t piece = 0;
    std::size_t depth = 0;  // bisections since the piece
};


// The rule's nodes on [lo, hi], in increasing t.
std::array<double, rule_size> nodes_on(double lo, double hi);

// The Gauss-Kronrod results on [lo, hi] from g = f dx/dt at its nodes.
Interval apply_rule(double lo, double hi, const double* g);

// The nodes leave a gap at each end of an interval (0.22% of it under the
// 21-point rule), where a kink or a jump can hide from the samples of both
// neighbours. Where f is known at an end, the interpolant of the samples
// must reach it: what it misses there, over the width of that gap.
double missed_at_ends(const Interval& interval);

// The nodes the next extension adds on the interval, in increasing t.
std::vector<double> added_nodes_on(const Interval& interval);

// The interval under the next extension of its rule, from f dx/dt at its
// added nodes. Its error is the smaller of two: the difference from the
// smaller rule's value, scaled as in apply_rule, and what the decay of the
// components of the eight highest degrees predicts for the components the
// rule misses (as for the 21-point rule, with as many more pairs as the
// extension adds to the gap between them).
Interval extend(const Interval& interval, const double* added);

// The pieces of [lo, hi] between the breakpoints. An infinite piece keeps
// the unit next to its finite end as a finite piece of its own: the map
// holds x - a to the resolution of t near 1, eps / 2, while a finite piece
// reaches down to the spacing of doubles at a, so that a singularity at 0
// stays resolved. With both ends infinite, -1 and 1 cut the range.
std::vector<Piece> pieces_of(double lo, double hi, const std::vector<double>& cuts);

}  // namespace orvane::PreciseIntegration::detail
