#include "integration/precise.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "errors.hpp"
#include "integration/precise_epsilon_table.hpp"
#include "integration/precise_oscillation.hpp"
#include "integration/precise_rule.hpp"
#include "numerics/constants.hpp"

namespace orvane::PreciseIntegration {

namespace {

using numerics::eps;
using numerics::inf;
using numerics::nan;
using numerics::smallest_normal;
using namespace detail;

// While f has been 0 at every node, the pieces are bisected this many times
// before the zeros are believed: mass between the first nodes (not a peak
// narrower than a hundredth of the piece) is then found.
constexpr std::size_t explored_depth = 3;

// How many times the differences beside it the steepest difference between
// neighbouring nodes must be before the gap is searched for a jump.
constexpr double jump_ratio = 2.0;

// An interval to evaluate: [lo, hi] in the parameter of a piece.
struct Span {
    std::size_t piece;
    double lo;
    double hi;
    std::size_t depth;
};

// An interval's place in the heap of its depth.
struct Entry {
    double error;
    std::uint32_t index;
};

bool operator<(const Entry& left, const Entry& right) { return left.error < right.error; }

// A half whose own samples are all far below the value its parent found at
// its end (a peak at the midpoint, which the nodes of both halves straddle)
// keeps an error of the size that value suggests until it is bisected
// closer: otherwise, once one half found the peak, the other's tiny samples
// would pass for converged.
// Returns whether it did.
bool distrust(Interval& half) {
    const double known = std::max(half.known_lo, half.known_hi);
    if (known > 1000.0 * half.largest) {
        half.error = std::max(half.error, 0.5 * known * (0.5 * half.hi - 0.5 * half.lo));
        half.distrusted = true;
    }
    return half.distrusted;
}

// What the samples miss at the ends joins the error (a kink at 0.375 +
// 1.6e-4, next to a bisection point, cost 5e-8 of an error claimed as 1e-14
// before).
void check_ends(Interval& half) {
    half.missed = missed_at_ends(half);
    half.error += half.missed;
}

// The adaptive walk over all pieces at once.
class Integrator {
public:
    Integrator(const BatchFunction& f, std::vector<Piece> pieces, const Options& options)
        : f_(f), pieces_(std::move(pieces)), options_(options) {}

    Estimate run();

private:
    // Appends the rule's nodes on `span` to the batch, unless one would
    // reach an end of the piece or not be finite (the interval is then too
    // small to split, and nothing is appended).
    bool stage(const Span& span);
    // Evaluates f at the staged nodes in one batch and applies the rule to
    // each staged span, in order, into fresh_.
    void evaluate_staged();
    // Puts an interval in the sums and the heap of its depth, at pool slot `index`.
    void add(Interval interval, std::uint32_t index, bool refinable = true);
    void remove(const Interval& interval);
    // The depth whose heap holds the interval with the largest error among
    // those at most `depth` bisections deep.
    std::optional<std::size_t> largest(std::size_t depth) const;
    double tolerance(double value) const {
        return std::max({options_.atol, options_.rtol * std::fabs(value), 100.0 * eps * magnitude_});
    }
    // Whether a piece's first samples are strong enough evidence to spare it
    // the bisection: its components of high degree fall off to below the
    // tolerance (the 21-point result, exact to degree 31, then sees nothing
    // the degree-18 interpolant misses), its error meets the tolerance, and
    // f is not 0 at all its nodes (mass between them).
    bool smooth_on_first_samples(const Interval& piece) const {
        const double local = std::max({options_.atol, options_.rtol * std::fabs(piece.value), 100.0 * eps * piece.magnitude});
        return piece.decaying && piece.largest > 0.0 && piece.tail <= local && piece.error <= local;
    }

    // The phases of run().
    // Applies the rule once on every piece; false when f's values stop the walk there.
    bool first_pass();
    // Measures the pieces too narrow for distinct nodes at their midpoints.
    void measure_narrow(const std::vector<std::size_t>& narrow);
    // Whether f has been 0 at every node so far, with intervals left that
    // are shallower than explored_depth.
    bool unexplored() const { return magnitude_ == 0.0 && largest(explored_depth - 1).has_value(); }
    enum class Refinement { bisected, isolated, extended, skipped, stopped };
    // Whether an interval's samples are smooth enough that the next nested
    // rule, which keeps them all, should refine it rather than a bisection:
    // its components of the highest degrees fall off, f is not 0 at all its
    // nodes, no peak is suspected at an end, and what its end gaps missed is
    // not most of its error (more nodes there would not remove it).
    static bool extendable(const Interval& interval) {
        return interval.rule < extension_sizes.size() && !interval.samples.empty() && interval.largest > 0.0 &&
               !interval.distrusted && interval.missed <= 0.5 * interval.error;
    }
    // Puts the interval at pool slot `slot` under the next nested rule;
    // false where a new node would not lie strictly inside it and its piece.
    bool extend_in_place(const Interval& parent, std::uint32_t slot);
    // Records what a value of f says about the walk: NaN and infinity stop it.
    void note(double value) {
        if (std::isnan(value)) {
            stop_ = Shortfall::not_a_number;
        } else if (std::isinf(value) && stop_ == Shortfall::none) {
            stop_ = Shortfall::divergence;
        }
    }
    // Where the steepest neighbouring nodes of an interval differ by far
    // more than the nodes beside them, bisects the gap between them with
    // single samples while the difference across it keeps half its size
    // (a jump does, a steep but continuous f does not), down to neighbouring
    // doubles: a jump is then cut out of the interval, with the two sides
    // evaluated as intervals of their own and the gap between neighbouring
    // parameters left in the pool with an error of the jump times its width.
    // Bisection towards a jump halves its error per 42 samples, the search
    // per sample. Returns whether it isolated one (the sides are then
    // fresh_[0] and [1]).
    bool isolate_jump(const Interval& parent, std::uint32_t slot);
    // Evaluates the two staged spans as the sides of `parent` (fresh_[0] and
    // [1]) and puts them in its place: each side's ends, f's values known at
    // them (the inner ends' given), and the count of distrusted intervals.
    void replace_by_sides(const Interval& parent, double known_inner_lo, double at_inner_lo, double known_inner_hi,
                          double at_inner_hi);
    // f dx/dt at t in a piece, one evaluation; NaN unless finite.
    double sample(std::size_t piece, double t);
    // Whether [lo, hi] is wide enough for distinct nodes.
    static bool wide(double lo, double hi) {
        const double width = hi - lo;
        return width > 200.0 * eps * std::max(std::fabs(lo), std::fabs(hi)) && width > 1000.0 * smallest_normal;
    }
    // Refines the interval with the largest error among those the walk is
    // refining (`parent` receives it): extends its rule where extendable,
    // else bisects it, the halves then in fresh_[0] and [1].
    Refinement refine_largest(Interval& parent);
    // Counts the signs of rounding in a bisection; true when they stop the walk.
    bool rounding_stops(const Interval& parent);
    // Refines the large intervals, then adds the next level's sum to the
    // table; true when the extrapolated value meets the tolerance.
    bool extrapolate();
    // The estimate from the sum or the extrapolated value, with the shortfall.
    Estimate finish();
    // Whether the walk ended by rounding at a point whose mass does not
    // shrink as it closes in: over the five halvings before the last, the
    // intervals there hold as much as over the five before them. An
    // integrable singularity's mass falls by a fixed factor a halving, a
    // logarithmic divergence's (1/x at 0) stays.
    bool diverges_at_a_point(double share = 0.9) const;
    // The mass over the last ten halvings at the far end of an infinite
    // piece refined past x = 1e300, where the next nodes would overflow:
    // a sign of mass beyond the largest double that no sample can show; 0
    // if no piece was refined so far.
    double mass_beyond_the_doubles() const;

    const BatchFunction& f_;
    std::vector<Piece> pieces_;
    Options options_;

    std::vector<Interval> pool_;              // every interval not bisected
    std::vector<std::vector<Entry>> levels_;  // a max-heap by error per depth, of those that can be split
    std::vector<double> level_errors_;
    double area_ = 0.0;
    double error_sum_ = 0.0;
    double magnitude_ = 0.0;
    std::int64_t evaluations_ = 0;
    Shortfall stop_ = Shortfall::none;
    int distrusted_ = 0;  // intervals whose error distrust() set
    bool unresolved_ = false;  // a piece was too narrow for the rule
    std::int64_t bisections_ = 0;
    std::size_t deepest_ = 0;  // the largest depth of an interval so far
    // When to look next for a tail that oscillates (precise_oscillation.hpp).
    std::int64_t oscillation_check_ = 20'000;
    // The pieces that the first samples alone do not show to be smooth, in
    // the pool: each is bisected once before the error may end the walk.
    std::vector<std::uint32_t> unsplit_;

    // The extrapolation's state, named as in the book: intervals at most
    // `large_depth` deep are "large"; their errors sum to erlarg.
    struct Extrapolation {
        EpsilonTable table;
        std::size_t large_depth = 1;
        bool active = false;  // the large intervals are being refined for the next sum
        bool off = false;     // the limits stopped improving: refine without them
        double value = 0.0;   // the best limit so far
        double error = inf;
        double correction = 0.0;  // the large intervals' errors when it was found
        double tolerance = 0.0;   // the tolerance at that limit
        int stale_limits = 0;
        bool roundoff_in_table = false;
    } extrapolation_;

    // Rounding: halves that agree with their parent without shrinking its
    // error, outside and inside the extrapolation, and errors that grow.
    int consistent_but_no_smaller_ = 0;
    int consistent_in_extrapolation_ = 0;
    int growing_errors_ = 0;

    std::vector<Span> staged_;
    std::vector<double> parameters_;
    std::vector<double> points_;
    std::vector<double> values_;
    std::vector<Interval> fresh_;
};

bool Integrator::stage(const Span& span) {
    const Piece& piece = pieces_[span.piece];
    const std::array<double, rule_size> t = nodes_on(span.lo, span.hi);
    std::array<double, rule_size> x{};
    for (std::size_t k = 0; k < rule_size; ++k) {
        x[k] = piece.x(t[k]);
        if (!(x[k] > piece.a && x[k] < piece.b) || !std::isfinite(x[k]) || !(t[k] > span.lo && t[k] < span.hi)) {
            return false;
        }
    }
    parameters_.insert(parameters_.end(), t.begin(), t.end());
    points_.insert(points_.end(), x.begin(), x.end());
    staged_.push_back(span);
    return true;
}

void Integrator::evaluate_staged() {
    values_.resize(points_.size());
    f_(points_.data(), values_.data(), points_.size());
    evaluations_ += static_cast<std::int64_t>(points_.size());
    fresh_.clear();
    for (std::size_t i = 0; i < staged_.size(); ++i) {
        const Span& span = staged_[i];
        const Piece& piece = pieces_[span.piece];
        std::array<double, rule_size> g{};
        bool finite_values = true;
        for (std::size_t k = 0; k < rule_size; ++k) {
            const double value = values_[i * rule_size + k];
            note(value);
            finite_values = finite_values && std::isfinite(value);
            g[k] = piece.integrand(value, parameters_[i * rule_size + k]);
        }
        Interval interval = apply_rule(span.lo, span.hi, g.data());
        // Values near the largest double: the rule's sums, not f, went infinite.
        if (finite_values && stop_ == Shortfall::none && !(std::isfinite(interval.value) && std::isfinite(interval.error))) {
            stop_ = Shortfall::overflow;
        }
        interval.piece = span.piece;
        interval.depth = span.depth;
        fresh_.push_back(std::move(interval));
    }
    staged_.clear();
    parameters_.clear();
    points_.clear();
}

void Integrator::add(Interval interval, std::uint32_t index, bool refinable) {
    area_ += interval.value;
    error_sum_ += interval.error;
    magnitude_ += interval.magnitude;
    if (level_errors_.size() <= interval.depth) {
        level_errors_.resize(interval.depth + 1, 0.0);
        levels_.resize(interval.depth + 1);
    }
    level_errors_[interval.depth] += interval.error;
    if (refinable) {
        auto& level = levels_[interval.depth];
        level.push_back({interval.error, index});
        std::push_heap(level.begin(), level.end());
    }
    if (index == pool_.size()) {
        pool_.push_back(std::move(interval));
    } else {
        pool_[index] = std::move(interval);
    }
}

void Integrator::remove(const Interval& interval) {
    area_ -= interval.value;
    error_sum_ -= interval.error;
    magnitude_ -= interval.magnitude;
    level_errors_[interval.depth] -= interval.error;
}

std::optional<std::size_t> Integrator::largest(std::size_t depth) const {
    std::optional<std::size_t> found;
    for (std::size_t d = 0; d < levels_.size() && d <= depth; ++d) {
        if (!levels_[d].empty() && (!found || levels_[*found].front() < levels_[d].front())) {
            found = d;
        }
    }
    return found;
}

bool Integrator::first_pass() {
    std::vector<std::size_t> narrow;
    for (std::size_t p = 0; p < pieces_.size(); ++p) {
        const bool finite = pieces_[p].map == Map::identity;
        if (!stage({p, finite ? pieces_[p].a : 0.0, finite ? pieces_[p].b : 1.0, 0})) {
            narrow.push_back(p);
        }
    }
    if (!staged_.empty()) {
        evaluate_staged();
    }
    for (Interval& whole : fresh_) {
        if (!smooth_on_first_samples(whole)) {
            unsplit_.push_back(static_cast<std::uint32_t>(pool_.size()));
        }
        add(std::move(whole), static_cast<std::uint32_t>(pool_.size()));
    }
    measure_narrow(narrow);
    return stop_ == Shortfall::none;
}

void Integrator::measure_narrow(const std::vector<std::size_t>& narrow) {
    // Such a piece holds a handful of doubles at most: one sample at its
    // midpoint gives a value whose error is taken as the whole of it, outside
    // the walk's sums so that no refinement is spent on it, and the result is
    // marked short of its tolerance. Where no double lies inside, nothing is known.
    std::vector<double> t;
    std::vector<double> x;
    std::vector<std::size_t> sampled;
    for (const std::size_t p : narrow) {
        const Piece& piece = pieces_[p];
        const double lo = piece.map == Map::identity ? piece.a : 0.0;
        const double hi = piece.map == Map::identity ? piece.b : 1.0;
        Interval interval;
        interval.lo = lo;
        interval.hi = hi;
        interval.piece = p;
        interval.error = inf;
        const double mid = 0.5 * lo + 0.5 * hi;
        const double point = piece.x(mid);
        if (point > piece.a && point < piece.b && std::isfinite(point)) {
            t.push_back(mid);
            x.push_back(point);
            sampled.push_back(pool_.size());
        }
        pool_.push_back(interval);
        unresolved_ = true;
    }
    if (x.empty()) {
        return;
    }
    std::vector<double> values(x.size());
    f_(x.data(), values.data(), x.size());
    evaluations_ += static_cast<std::int64_t>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::isnan(values[i])) {
            stop_ = Shortfall::not_a_number;
        } else if (std::isinf(values[i]) && stop_ == Shortfall::none) {
            stop_ = Shortfall::divergence;
        }
        Interval& interval = pool_[sampled[i]];
        interval.value = pieces_[interval.piece].integrand(values[i], t[i]) * (interval.hi - interval.lo);
        interval.magnitude = std::fabs(interval.value);
        interval.error = interval.magnitude;
        area_ += interval.value;
        magnitude_ += interval.magnitude;
    }
}

Integrator::Refinement Integrator::refine_largest(Interval& parent) {
    std::optional<std::size_t> level = largest(!unsplit_.empty() ? 0
                                               : unexplored()      ? explored_depth - 1
                                               : extrapolation_.active ? extrapolation_.large_depth
                                                                       : levels_.size());
    if (!level) {
        level = largest(levels_.size());
    }
    if (!level) {
        stop_ = Shortfall::roundoff;  // every interval is too small to split
        return Refinement::stopped;
    }
    if (evaluations_ + 2 * static_cast<std::int64_t>(rule_size) > options_.max_evaluations ||
        pool_.size() == std::numeric_limits<std::uint32_t>::max()) {
        stop_ = Shortfall::budget;
        return Refinement::stopped;
    }
    auto& heap = levels_[*level];
    std::uint32_t slot = 0;
    if (unsplit_.empty()) {
        std::pop_heap(heap.begin(), heap.end());
        slot = heap.back().index;
        heap.pop_back();
    } else {
        // The pieces the first samples did not settle, in order.
        slot = unsplit_.back();
        unsplit_.pop_back();
        heap.erase(std::find_if(heap.begin(), heap.end(), [slot](const Entry& e) { return e.index == slot; }));
        std::make_heap(heap.begin(), heap.end());
    }
    parent = std::move(pool_[slot]);  // its samples: the slot is refilled or left out of the heaps
    if (extendable(parent)) {
        if (extend_in_place(parent, slot)) {
            return Refinement::extended;
        }
        if (stop_ != Shortfall::none) {
            return Refinement::stopped;
        }
    }
    // Not in the gaps next to the ends, where the walk meets end-point
    // singularities level after level (a jump there moves inwards in two
    // bisections), and not again where a search found none.
    if (!parent.decaying && parent.steepest_ratio >= jump_ratio && parent.steepest > 0 &&
        parent.steepest + 2 < rule_size) {
        const std::array<double, rule_size> t = nodes_on(parent.lo, parent.hi);
        if (!(parent.searched >= t[parent.steepest] && parent.searched <= t[parent.steepest + 1])) {
            if (isolate_jump(parent, slot)) {
                return Refinement::isolated;
            }
            if (stop_ != Shortfall::none) {
                return Refinement::stopped;  // f was NaN or infinite there
            }
            parent.searched = 0.5 * t[parent.steepest] + 0.5 * t[parent.steepest + 1];
        }
    }
    const double mid = 0.5 * parent.lo + 0.5 * parent.hi;
    const bool splittable = wide(parent.lo, parent.hi) && stage({parent.piece, parent.lo, mid, parent.depth + 1}) &&
                            stage({parent.piece, mid, parent.hi, parent.depth + 1});
    if (!splittable) {
        // Its nodes would no longer be distinct, or would reach an end:
        // it stays in the pool, out of the heaps.
        staged_.clear();
        parameters_.clear();
        points_.clear();
        if (parent.depth == 0) {
            return Refinement::skipped;  // a piece so narrow that its integral is rounding
        }
        stop_ = Shortfall::roundoff;
        return Refinement::stopped;
    }
    replace_by_sides(parent, parent.centre, parent.centre_value, parent.centre, parent.centre_value);
    Interval& left = fresh_[0];
    Interval& right = fresh_[1];
    (parent.searched <= mid ? left : right).searched = parent.searched;
    add(std::move(left), slot);
    add(std::move(right), static_cast<std::uint32_t>(pool_.size()));
    return Refinement::bisected;
}

bool Integrator::extend_in_place(const Interval& parent, std::uint32_t slot) {
    const Piece& piece = pieces_[parent.piece];
    const std::vector<double> t = added_nodes_on(parent);
    if (evaluations_ + static_cast<std::int64_t>(t.size()) > options_.max_evaluations) {
        return false;
    }
    std::vector<double> x(t.size());
    for (std::size_t k = 0; k < t.size(); ++k) {
        x[k] = piece.x(t[k]);
        if (!(x[k] > piece.a && x[k] < piece.b) || !std::isfinite(x[k]) || !(t[k] > parent.lo && t[k] < parent.hi)) {
            return false;
        }
    }
    std::vector<double> g(t.size());
    f_(x.data(), g.data(), x.size());
    evaluations_ += static_cast<std::int64_t>(x.size());
    for (std::size_t k = 0; k < t.size(); ++k) {
        note(g[k]);
        g[k] = piece.integrand(g[k], t[k]);
    }
    if (stop_ != Shortfall::none) {
        return false;
    }
    Interval extended = extend(parent, g.data());
    if (!(std::isfinite(extended.value) && std::isfinite(extended.error))) {
        stop_ = Shortfall::overflow;
        return false;
    }
    remove(parent);
    add(std::move(extended), slot);
    return true;
}

double Integrator::sample(std::size_t piece, double t) {
    const double x = pieces_[piece].x(t);
    double value = nan;
    f_(&x, &value, 1);
    ++evaluations_;
    note(value);
    return std::isfinite(value) ? pieces_[piece].integrand(value, t) : nan;
}

void Integrator::replace_by_sides(const Interval& parent, double known_inner_lo, double at_inner_lo,
                                  double known_inner_hi, double at_inner_hi) {
    evaluate_staged();
    ++bisections_;
    remove(parent);
    Interval& left = fresh_[0];
    Interval& right = fresh_[1];
    left.known_lo = parent.known_lo;
    left.known_hi = known_inner_lo;
    right.known_lo = known_inner_hi;
    right.known_hi = parent.known_hi;
    left.at_lo = parent.at_lo;
    left.at_hi = at_inner_lo;
    right.at_lo = at_inner_hi;
    right.at_hi = parent.at_hi;
    check_ends(left);
    check_ends(right);
    distrusted_ += static_cast<int>(distrust(left)) + static_cast<int>(distrust(right)) -
                   static_cast<int>(parent.distrusted);
}

bool Integrator::isolate_jump(const Interval& parent, std::uint32_t slot) {
    const std::array<double, rule_size> t = nodes_on(parent.lo, parent.hi);
    double lo = t[parent.steepest];
    double hi = t[parent.steepest + 1];
    double at_lo = parent.steepest_lo;
    double at_hi = parent.steepest_hi;
    const double first = std::fabs(at_hi - at_lo);
    for (double mid = 0.5 * lo + 0.5 * hi; mid > lo && mid < hi; mid = 0.5 * lo + 0.5 * hi) {
        if (evaluations_ + 1 + 2 * static_cast<std::int64_t>(rule_size) > options_.max_evaluations) {
            return false;
        }
        const double value = sample(parent.piece, mid);
        if (std::isnan(value)) {
            return false;
        }
        if (std::fabs(value - at_lo) >= std::fabs(at_hi - value)) {
            hi = mid;
            at_hi = value;
        } else {
            lo = mid;
            at_lo = value;
        }
        if (std::fabs(at_hi - at_lo) < 0.5 * first) {
            return false;
        }
    }
    if (!wide(parent.lo, lo) || !wide(hi, parent.hi) || !stage({parent.piece, parent.lo, lo, parent.depth + 1}) ||
        !stage({parent.piece, hi, parent.hi, parent.depth + 1})) {
        staged_.clear();
        parameters_.clear();
        points_.clear();
        return false;
    }
    replace_by_sides(parent, std::fabs(at_lo), at_lo, std::fabs(at_hi), at_hi);
    Interval& left = fresh_[0];
    Interval& right = fresh_[1];
    Interval gap;
    gap.lo = lo;
    gap.hi = hi;
    gap.piece = parent.piece;
    gap.depth = parent.depth + 1;
    gap.value = (0.5 * at_lo + 0.5 * at_hi) * (hi - lo);
    gap.magnitude = std::fabs(gap.value);
    gap.error = std::fabs(at_hi - at_lo) * (hi - lo);
    add(std::move(left), slot);
    add(std::move(right), static_cast<std::uint32_t>(pool_.size()));
    add(gap, static_cast<std::uint32_t>(pool_.size()), false);
    return true;
}

bool Integrator::rounding_stops(const Interval& parent) {
    // Only where the error is already small beside the integral of |f|:
    // halves of an unresolved oscillation agree and keep their error too.
    const Interval& left = fresh_[0];
    const Interval& right = fresh_[1];
    const double sum = left.value + right.value;
    const double error = left.error + right.error;
    const bool small = parent.error <= 1e-3 * parent.magnitude;
    if (small && std::fabs(parent.value - sum) <= 1e-5 * std::fabs(sum) && error >= 0.99 * parent.error) {
        ++(extrapolation_.active ? consistent_in_extrapolation_ : consistent_but_no_smaller_);
    }
    if (small && bisections_ > 10 && error > parent.error) {
        ++growing_errors_;
    }
    if (consistent_but_no_smaller_ + consistent_in_extrapolation_ >= 10 || growing_errors_ >= 20) {
        stop_ = Shortfall::roundoff;
        return true;
    }
    if (consistent_in_extrapolation_ >= 5) {
        extrapolation_.roundoff_in_table = true;
    }
    return false;
}

bool Integrator::extrapolate() {
    Extrapolation& x = extrapolation_;
    if (!x.active) {
        const auto worst = largest(levels_.size());
        if (worst && *worst <= x.large_depth) {
            return false;  // the large intervals are not yet refined
        }
        x.active = true;
    }
    double large_errors = 0.0;
    for (std::size_t d = 0; d <= x.large_depth && d < level_errors_.size(); ++d) {
        large_errors += level_errors_[d];
    }
    if (!x.roundoff_in_table && large_errors > x.tolerance && largest(x.large_depth)) {
        return false;  // refine the large intervals before the next level's sum
    }
    const EpsilonTable::Limit limit = x.table.add(area_);
    ++x.stale_limits;
    if (limit.error < x.error) {
        x.stale_limits = 0;
        x.value = limit.value;
        x.error = limit.error;
        x.correction = large_errors;
        x.tolerance = tolerance(limit.value);
        // A limit beside a sum that is still less accurate than its size is
        // a guess (finish() would call it divergence): the walk goes on,
        // unless the limit is far from the sum, which finish() calls
        // divergence rightly.
        const double ratio = limit.value / area_;
        if (x.error <= x.tolerance && (error_sum_ <= std::fabs(area_) || !(ratio >= 0.01 && ratio <= 100.0))) {
            return true;
        }
    }
    if (x.stale_limits > 5 && x.error < 1e-3 * error_sum_) {
        // The limits stopped improving long ago: not a point singularity
        // (perhaps a peak being found), so refine without extrapolating.
        x.off = true;
    }
    x.active = false;
    ++x.large_depth;
    return false;
}

Estimate Integrator::run() {
    if (!first_pass()) {
        return {stop_ == Shortfall::not_a_number ? nan : area_, inf, evaluations_, stop_};
    }
    extrapolation_.table.add(area_);
    extrapolation_.value = area_;
    extrapolation_.tolerance = tolerance(area_);
    std::reverse(unsplit_.begin(), unsplit_.end());  // taken from the back, left to right
    while (!unsplit_.empty() || unexplored() || error_sum_ > tolerance(area_)) {
        Interval parent;
        const bool first_refinement = !unsplit_.empty();
        const Refinement refinement = refine_largest(parent);
        if (refinement == Refinement::skipped) {
            continue;
        }
        if (refinement == Refinement::isolated) {
            if (first_refinement && unsplit_.empty()) {
                extrapolation_.table.add(area_);
            }
            continue;  // the sums jump: neither rounding nor a limit to see
        }
        if (refinement == Refinement::stopped || stop_ != Shortfall::none) {
            break;
        }
        if (first_refinement) {
            if (unsplit_.empty()) {
                extrapolation_.table.add(area_);
            }
            continue;
        }
        if (magnitude_ == 0.0) {
            continue;  // only zeros so far: neither rounding nor a limit to see
        }
        // An extension has no halves to compare, and goes no deeper.
        const bool split = refinement == Refinement::bisected;
        if (split && rounding_stops(parent)) {
            break;
        }
        // Every ten levels from the 40th to the 100th, a point whose mass has
        // stopped shrinking ends the walk there rather than a thousand levels
        // on, where doubles run out; with less to spare than at a rounding
        // stop, and not deeper, where a slowly convergent integral sheds
        // little per halving too (1/(x log^2 x) at infinity: a fifth over
        // five halvings at the 40th, a fiftieth at the 500th).
        if (split && parent.depth + 1 > deepest_) {
            deepest_ = parent.depth + 1;
            if (deepest_ >= 40 && deepest_ <= 100 && deepest_ % 10 == 0 && diverges_at_a_point(0.98)) {
                stop_ = Shortfall::divergence;
                break;
            }
        }
        if (evaluations_ >= oscillation_check_) {
            oscillation_check_ += 10'000;
            if (oscillating_tail(pool_, pieces_)) {
                stop_ = Shortfall::oscillation;
                break;
            }
        }
        if (error_sum_ <= tolerance(area_) || extrapolation_.off || distrusted_ > 0) {
            continue;  // no extrapolation while a peak is being found
        }
        if (extrapolate()) {
            break;
        }
    }
    return finish();
}

bool Integrator::diverges_at_a_point(double share) const {
    std::vector<double> mass;
    std::vector<int> count;
    for (const Interval& interval : pool_) {
        if (mass.size() <= interval.depth) {
            mass.resize(interval.depth + 1, 0.0);
            count.resize(interval.depth + 1, 0);
        }
        mass[interval.depth] += std::fabs(interval.value);
        ++count[interval.depth];
    }
    if (mass.size() < 20) {
        return false;
    }
    // The deepest level holds what is left at the point itself: it is left out.
    double recent = 0.0;
    double before = 0.0;
    for (std::size_t d = mass.size() - 11; d + 1 < mass.size(); ++d) {
        if (count[d] > 2) {
            return false;  // not one point: the refinement is spread out
        }
        (d + 6 >= mass.size() ? recent : before) += mass[d];
    }
    return before > 0.0 && recent >= share * before;
}

double Integrator::mass_beyond_the_doubles() const {
    constexpr double far = 1e300;
    double total = 0.0;
    for (std::size_t p = 0; p < pieces_.size(); ++p) {
        if (pieces_[p].map == Map::identity) {
            continue;
        }
        double end = inf;  // the width in t of the interval at the far end
        for (const Interval& interval : pool_) {
            if (interval.piece == p && interval.lo == 0.0) {
                end = std::min(end, interval.hi);
            }
        }
        if (!(std::fabs(pieces_[p].x(nodes_on(0.0, end)[0])) > far)) {
            continue;
        }
        // f itself often underflows out there: the last ten halvings show the mass.
        for (const Interval& interval : pool_) {
            if (interval.piece == p && interval.hi <= 1024.0 * end) {
                total += std::fabs(interval.value);
            }
        }
    }
    return total;
}

Estimate Integrator::finish() {
    // The sum again from its terms, free of the updates' rounding.
    area_ = 0.0;
    error_sum_ = 0.0;
    for (const Interval& interval : pool_) {
        area_ += interval.value;
        error_sum_ += interval.error;
    }
    if (stop_ == Shortfall::not_a_number) {
        return {nan, inf, evaluations_, stop_};
    }
    if (unresolved_ && stop_ == Shortfall::none) {
        stop_ = Shortfall::resolution;
    }
    if (stop_ == Shortfall::roundoff && diverges_at_a_point()) {
        stop_ = Shortfall::divergence;
    }
    const double beyond = mass_beyond_the_doubles();
    if (beyond > 0.0 && stop_ == Shortfall::none) {
        stop_ = Shortfall::resolution;
    }

    const Extrapolation& x = extrapolation_;
    double value = area_;
    double error = error_sum_;
    const bool sum_converged = stop_ == Shortfall::none && error_sum_ <= tolerance(area_);
    if (!sum_converged && x.error < inf) {
        const double extrapolated_total = x.error + (x.roundoff_in_table ? x.correction : 0.0);
        // After a shortfall, the extrapolated value only if it claims to be
        // the better one.
        bool keep_sum = false;
        if (stop_ != Shortfall::none || x.roundoff_in_table) {
            keep_sum = (x.value != 0.0 && area_ != 0.0)
                           ? extrapolated_total / std::fabs(x.value) > error_sum_ / std::fabs(area_)
                           : extrapolated_total > error_sum_;
        }
        if (!keep_sum) {
            value = x.value;
            error = extrapolated_total;
            // A limit far from the sum, or a sum less accurate than its
            // size, means the integral does not exist; unless f changes sign
            // and both are small beside the integral of |f|.
            const bool one_sign = std::fabs(area_) >= (1.0 - 50.0 * eps) * magnitude_;
            // An oscillating tail already says why it does not settle.
            if (stop_ != Shortfall::oscillation &&
                (one_sign || std::max(std::fabs(x.value), std::fabs(area_)) > 0.01 * magnitude_)) {
                const double ratio = x.value / area_;
                if (!(ratio >= 0.01 && ratio <= 100.0) || error_sum_ > std::fabs(area_)) {
                    stop_ = Shortfall::divergence;
                }
            }
        }
    }
    if (stop_ == Shortfall::none && !std::isfinite(value)) {
        stop_ = Shortfall::divergence;  // beyond the largest double
    }
    if (stop_ == Shortfall::none && error > tolerance(value)) {
        stop_ = Shortfall::roundoff;
    }
    return {value, error + beyond, evaluations_, stop_};
}

}  // namespace

Estimate integral(const BatchFunction& f, double a, double b, const std::vector<double>& points,
                  const Options& options) {
    if (std::isnan(a) || std::isnan(b)) {
        throw InvalidArgument("the bounds a and b must not be NaN");
    }
    if (!(options.rtol >= 0.0) || !(options.atol >= 0.0)) {
        throw InvalidArgument("rtol and atol must be non-negative numbers");
    }
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    std::vector<double> cuts = points;
    for (double point : cuts) {
        if (!(point > lo && point < hi)) {
            throw InvalidArgument("every breakpoint must lie strictly between a and b");
        }
    }
    if (a == b) {
        return {0.0, 0.0, 0, Shortfall::none};
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<Piece> pieces = pieces_of(lo, hi, cuts);
    if (options.max_evaluations < evaluations_per_piece * static_cast<std::int64_t>(pieces.size())) {
        throw InvalidArgument("max_evaluations is below the first step's " +
                              std::to_string(evaluations_per_piece * static_cast<std::int64_t>(pieces.size())) +
                              " evaluations");
    }
    Estimate estimate = Integrator(f, std::move(pieces), options).run();
    if (a > b) {
        estimate.value = -estimate.value;
    }
    return estimate;
}

}  // namespace orvane::PreciseIntegration
