#include "integration/precise.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "errors.hpp"
#include "integration/gauss_kronrod_21.hpp"

namespace orvane::PreciseIntegration {

namespace {

constexpr double eps = std::numeric_limits<double>::epsilon();
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t rule_size = 21;

// The epsilon table keeps this many sums of successive levels, as the book does.
constexpr std::size_t epsilon_table_size = 50;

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
    bool distrusted = false;  // its error is the one its parent's centre value suggests
    std::size_t piece = 0;
    std::size_t depth = 0;  // bisections since the piece
};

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

// The rule's nodes on [lo, hi], in increasing t.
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

// The Gauss-Kronrod results on [lo, hi] from g = f dx/dt at its nodes.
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
    if (result.magnitude > std::numeric_limits<double>::min() / (50.0 * eps)) {
        error = std::max(50.0 * eps * result.magnitude, error);
    }
    result.error = error;
    return result;
}

// Wynn's epsilon algorithm on the sums of successive levels of refinement:
// each new sum extends the table, whose newest entry in the even column
// that moved least is the extrapolated limit.
class EpsilonTable {
public:
    struct Limit {
        double value;
        double error;  // infinite until three limits came before it
    };

    Limit add(double sum) {
        if (sequence_.size() == epsilon_table_size) {
            sequence_.erase(sequence_.begin());
        }
        sequence_.push_back(sum);
        if (sequence_.size() < 3) {
            return {sum, infinity};
        }
        const double value = newest_limit();
        // The spread of the last limits, not the table's own differences: it
        // is what tells a settled limit from a lucky one.
        double error = infinity;
        if (limits_ == 3) {
            error = std::fabs(value - last_[0]) + std::fabs(value - last_[1]) + std::fabs(value - last_[2]);
            last_[0] = last_[1];
            last_[1] = last_[2];
            last_[2] = value;
        } else {
            last_[limits_++] = value;
        }
        return {value, std::max(error, 5.0 * eps * std::fabs(value))};
    }

    std::size_t size() const { return sequence_.size(); }

private:
    double newest_limit() const {
        std::vector<double> previous(sequence_.size() + 1, 0.0);  // column -1
        std::vector<double> current = sequence_;                   // column 0
        double best = sequence_.back();
        double best_change = infinity;
        for (std::size_t column = 1; current.size() >= 2; ++column) {
            std::vector<double> next(current.size() - 1);
            for (std::size_t j = 0; j + 1 < current.size(); ++j) {
                const double difference = current[j + 1] - current[j];
                if (std::fabs(difference) <= eps * std::max(std::fabs(current[j]), std::fabs(current[j + 1]))) {
                    // Entries equal to rounding: the column has converged, and
                    // going on would divide rounding errors.
                    if (column % 2 == 1 && j + 2 == current.size()) {
                        return current.back();
                    }
                    return best;
                }
                next[j] = previous[j + 1] + 1.0 / difference;
            }
            if (column % 2 == 0) {
                const double newest = next.back();
                double change = std::fabs(newest - previous.back());
                if (next.size() >= 2) {
                    change += std::fabs(newest - next[next.size() - 2]);
                }
                if (change < best_change) {
                    best = newest;
                    best_change = change;
                }
            }
            previous = std::move(current);
            current = std::move(next);
        }
        return best;
    }

    std::vector<double> sequence_;
    std::array<double, 3> last_{};
    std::size_t limits_ = 0;
};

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

// The pieces of [lo, hi] between the breakpoints. An infinite piece keeps
// the unit next to its finite end as a finite piece of its own: the map
// holds x - a to the resolution of t near 1, eps / 2, while a finite piece
// reaches down to the spacing of doubles at a, so that a singularity at 0
// stays resolved. With both ends infinite, -1 and 1 cut the range.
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
    void add(const Interval& interval, std::uint32_t index);
    void remove(const Interval& interval);
    // The depth whose heap holds the interval with the largest error among
    // those at most `depth` bisections deep.
    std::optional<std::size_t> largest(std::size_t depth) const;
    double tolerance(double value) const {
        return std::max({options_.atol, options_.rtol * std::fabs(value), 100.0 * eps * magnitude_});
    }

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
        for (std::size_t k = 0; k < rule_size; ++k) {
            const double value = values_[i * rule_size + k];
            if (std::isnan(value)) {
                stop_ = Shortfall::not_a_number;
            } else if (std::isinf(value) && stop_ == Shortfall::none) {
                stop_ = Shortfall::divergence;
            }
            g[k] = piece.integrand(value, parameters_[i * rule_size + k]);
        }
        Interval interval = apply_rule(span.lo, span.hi, g.data());
        interval.piece = span.piece;
        interval.depth = span.depth;
        fresh_.push_back(interval);
    }
    staged_.clear();
    parameters_.clear();
    points_.clear();
}

void Integrator::add(const Interval& interval, std::uint32_t index) {
    if (index == pool_.size()) {
        pool_.push_back(interval);
    } else {
        pool_[index] = interval;
    }
    area_ += interval.value;
    error_sum_ += interval.error;
    magnitude_ += interval.magnitude;
    if (level_errors_.size() <= interval.depth) {
        level_errors_.resize(interval.depth + 1, 0.0);
        levels_.resize(interval.depth + 1);
    }
    level_errors_[interval.depth] += interval.error;
    auto& level = levels_[interval.depth];
    level.push_back({interval.error, index});
    std::push_heap(level.begin(), level.end());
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

Estimate Integrator::run() {
    for (std::size_t p = 0; p < pieces_.size(); ++p) {
        const bool finite = pieces_[p].map == Map::identity;
        // A piece too narrow for distinct nodes is left out: its integral is rounding.
        stage({p, finite ? pieces_[p].a : 0.0, finite ? pieces_[p].b : 1.0, 0});
    }
    evaluate_staged();
    for (const Interval& whole : fresh_) {
        add(whole, static_cast<std::uint32_t>(pool_.size()));
    }
    if (stop_ != Shortfall::none) {
        return {stop_ == Shortfall::not_a_number ? not_a_number : area_, infinity, evaluations_, stop_};
    }

    // The extrapolation's state, named as in the book: intervals at most
    // `large_depth` deep are "large"; their errors sum to erlarg.
    EpsilonTable table;
    table.add(area_);
    // No piece is accepted on its first samples alone: each is bisected once
    // before the error may end the walk.
    std::size_t unsplit = levels_.empty() ? 0 : levels_.front().size();
    std::size_t large_depth = 1;
    bool extrapolating = false;
    bool extrapolation_off = false;
    double extrapolated = area_;
    double extrapolated_error = infinity;
    double correction = 0.0;
    double extrapolation_tolerance = tolerance(area_);
    int stale_limits = 0;
    int consistent_but_no_smaller = 0;
    int consistent_in_extrapolation = 0;
    int growing_errors = 0;
    bool roundoff_in_table = false;
    std::int64_t bisections = 0;

    while (unsplit > 0 || error_sum_ > tolerance(area_)) {
        std::optional<std::size_t> level = largest(unsplit > 0 ? 0 : extrapolating ? large_depth : levels_.size());
        if (!level) {
            level = largest(levels_.size());
        }
        if (!level) {
            stop_ = Shortfall::roundoff;  // every interval is too small to split
            break;
        }
        if (evaluations_ + 2 * static_cast<std::int64_t>(rule_size) > options_.max_evaluations ||
            pool_.size() == std::numeric_limits<std::uint32_t>::max()) {
            stop_ = Shortfall::budget;
            break;
        }
        auto& heap = levels_[*level];
        std::pop_heap(heap.begin(), heap.end());
        const std::uint32_t slot = heap.back().index;
        heap.pop_back();
        const Interval parent = pool_[slot];
        const double mid = 0.5 * parent.lo + 0.5 * parent.hi;
        const double width = parent.hi - parent.lo;
        const bool splittable = width > 200.0 * eps * std::max(std::fabs(parent.lo), std::fabs(parent.hi)) &&
                                width > 1000.0 * std::numeric_limits<double>::min() &&
                                stage({parent.piece, parent.lo, mid, parent.depth + 1}) &&
                                stage({parent.piece, mid, parent.hi, parent.depth + 1});
        if (!splittable) {
            // Its nodes would no longer be distinct, or would reach an end:
            // it stays in the pool, out of the heaps.
            staged_.clear();
            parameters_.clear();
            points_.clear();
            if (parent.depth == 0) {
                --unsplit;  // a piece so narrow that its integral is rounding
                continue;
            }
            stop_ = Shortfall::roundoff;
            break;
        }
        evaluate_staged();
        ++bisections;
        remove(parent);
        Interval& left = fresh_[0];
        Interval& right = fresh_[1];
        left.known_lo = parent.known_lo;
        left.known_hi = parent.centre;
        right.known_lo = parent.centre;
        right.known_hi = parent.known_hi;
        distrusted_ += static_cast<int>(distrust(left)) + static_cast<int>(distrust(right)) -
                       static_cast<int>(parent.distrusted);
        add(left, slot);
        add(right, static_cast<std::uint32_t>(pool_.size()));
        if (stop_ != Shortfall::none) {
            break;
        }

        if (parent.depth == 0) {
            if (--unsplit == 0) {
                table.add(area_);
            }
            continue;
        }
        // Rounding: halves that agree with their parent without shrinking
        // its error, or errors that grow, many times over. Only where the
        // error is already small beside the integral of |f|: halves of an
        // unresolved oscillation agree and keep their error too.
        const double sum = left.value + right.value;
        const double error = left.error + right.error;
        const bool small = parent.error <= 1e-3 * parent.magnitude;
        if (small && std::fabs(parent.value - sum) <= 1e-5 * std::fabs(sum) && error >= 0.99 * parent.error) {
            ++(extrapolating ? consistent_in_extrapolation : consistent_but_no_smaller);
        }
        if (small && bisections > 10 && error > parent.error) {
            ++growing_errors;
        }
        if (consistent_but_no_smaller + consistent_in_extrapolation >= 10 || growing_errors >= 20) {
            stop_ = Shortfall::roundoff;
            break;
        }
        if (consistent_in_extrapolation >= 5) {
            roundoff_in_table = true;
        }
        if (error_sum_ <= tolerance(area_) || extrapolation_off || distrusted_ > 0) {
            continue;  // no extrapolation while a peak is being found
        }

        if (!extrapolating) {
            const auto worst = largest(levels_.size());
            if (worst && *worst <= large_depth) {
                continue;  // the large intervals are not yet refined
            }
            extrapolating = true;
        }
        double large_errors = 0.0;
        for (std::size_t d = 0; d <= large_depth && d < level_errors_.size(); ++d) {
            large_errors += level_errors_[d];
        }
        if (!roundoff_in_table && large_errors > extrapolation_tolerance && largest(large_depth)) {
            continue;  // refine the large intervals before the next level's sum
        }
        const EpsilonTable::Limit limit = table.add(area_);
        ++stale_limits;
        if (limit.error < extrapolated_error) {
            stale_limits = 0;
            extrapolated = limit.value;
            extrapolated_error = limit.error;
            correction = large_errors;
            extrapolation_tolerance = tolerance(limit.value);
            if (extrapolated_error <= extrapolation_tolerance) {
                break;
            }
        }
        if (stale_limits > 5 && extrapolated_error < 1e-3 * error_sum_) {
            // The limits stopped improving long ago: not a point singularity
            // (perhaps a peak being found), so refine without extrapolating.
            extrapolation_off = true;
        }
        extrapolating = false;
        ++large_depth;
    }

    // The sum again from its terms, free of the updates' rounding.
    area_ = 0.0;
    error_sum_ = 0.0;
    for (const Interval& interval : pool_) {
        area_ += interval.value;
        error_sum_ += interval.error;
    }
    if (stop_ == Shortfall::not_a_number) {
        return {not_a_number, infinity, evaluations_, stop_};
    }

    double value = area_;
    double error = error_sum_;
    const bool sum_converged = stop_ == Shortfall::none && error_sum_ <= tolerance(area_);
    if (!sum_converged && extrapolated_error < infinity) {
        const double extrapolated_total = extrapolated_error + (roundoff_in_table ? correction : 0.0);
        // After a shortfall, the extrapolated value only if it claims to be
        // the better one.
        bool keep_sum = false;
        if (stop_ != Shortfall::none || roundoff_in_table) {
            keep_sum = (extrapolated != 0.0 && area_ != 0.0)
                           ? extrapolated_total / std::fabs(extrapolated) > error_sum_ / std::fabs(area_)
                           : extrapolated_total > error_sum_;
        }
        if (!keep_sum) {
            value = extrapolated;
            error = extrapolated_total;
            // A limit far from the sum, or a sum less accurate than its
            // size, means the integral does not exist; unless f changes sign
            // and both are small beside the integral of |f|.
            const bool one_sign = std::fabs(area_) >= (1.0 - 50.0 * eps) * magnitude_;
            if (one_sign || std::max(std::fabs(extrapolated), std::fabs(area_)) > 0.01 * magnitude_) {
                const double ratio = extrapolated / area_;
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
    return {value, error, evaluations_, stop_};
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
