#include "differentiation/precise.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "errors.hpp"
#include "numerics/constants.hpp"
#include "numerics/richardson.hpp"

namespace orvane::PreciseDifferentiation {

namespace {

using numerics::eps;
using numerics::inf;
using numerics::nan;

// The first step's widest offset as a fraction of x's scale: large steps
// let the extrapolation reach high order before rounding grows.
constexpr double reach = 0.5;
// A first step scaled to a small |x| whose quotient's rounding is above
// this relative size is too small for f: its scale is 1, not x's. Above
// the fifth order the size grows 100-fold per order, as the digits an
// order can keep fall; widening there would cross singularities near x
// that the few usable steps of a high order cannot resolve.
constexpr double drowned = 1e-12;
constexpr int drowned_orders = 5;
// After a non-finite value, the sequence restarts this much smaller.
constexpr int restart_shrink_exponent = 2;
// Steps in a row that fail to improve the best estimate, once it has
// settled to this relative error, mark the noise floor of f's values.
constexpr int failing_steps = 3;
constexpr double settled = 1e-3;
// Such steps whose spreads would need f's values to be noisier than this
// (relative) are not noise but steps still too large for f (sin at 10^4
// from steps of 10^3, whose quotients can agree by chance): the halving
// goes on.
constexpr double noisiest = 1e-5;
// Columns of the table beyond the basic quotients; one-sided quotients
// gain one power of h per column, central ones two.
constexpr std::size_t central_columns = 8;
constexpr std::size_t one_sided_columns = 12;
// Cap on the steps of one sequence: 2^-60 of the first step is far below
// any step that extrapolation can use, and a value that tends to 0 (as
// sqrt(h) does) would otherwise halve on down to the last binade.
constexpr int max_steps = 60;

void check_arguments(double x, int n, const Options& options) {
    if (n < 0 || n > max_order) {
        throw InvalidArgument("n must be an integer from 0 to " + std::to_string(max_order));
    }
    if (!std::isfinite(x)) {
        throw InvalidArgument("x must be finite");
    }
    if (!(options.rtol >= 0.0) || !std::isfinite(options.rtol)) {
        throw InvalidArgument("rtol must be a finite number >= 0");
    }
    if (options.max_evaluations < 1) {
        throw InvalidArgument("max_evaluations must be at least 1");
    }
}

// The offsets of one step, in units of the step h: x for even central
// orders, then the magnitudes 1, 2, 4, ... on one side or both. Halving h
// maps magnitude 2^j to 2^(j-1), so a new step only adds magnitude 1.
struct Stencil {
    bool center;
    int sides;        // 2 for central, 1 for one-sided
    double sign;      // the side of the one-sided stencil, or +1
    int magnitudes;   // m: the offsets run to 2^(m-1)
    int power;        // the error expands in powers h^power, h^(2 power), ...
    std::size_t columns;
    // High central orders start wider: their weights grow like 2^(m^2), and
    // the rounding of a quotient over steps too small drowns every digit.
    double widening;
    std::vector<double> weights;  // center first, then per magnitude: + side, - side

    Stencil(int n, Direction direction)
        : center(direction == Direction::both && n % 2 == 0),
          sides(direction == Direction::both ? 2 : 1),
          sign(direction == Direction::left ? -1.0 : 1.0),
          magnitudes(direction == Direction::both ? (n + 1) / 2 : n + 1),
          power(direction == Direction::both ? 2 : 1),
          columns(direction == Direction::both ? central_columns : one_sided_columns),
          widening(direction == Direction::both ? std::ldexp(1.0, (magnitudes - 1) / 2) : 1.0) {
        std::vector<double> offsets;
        if (center) {
            offsets.push_back(0.0);
        }
        for (int j = 0; j < magnitudes; ++j) {
            offsets.push_back(sign * std::ldexp(1.0, j));
            if (sides == 2) {
                offsets.push_back(-std::ldexp(1.0, j));
            }
        }
        weights = finite_difference_weights(offsets, 0.0, n);
    }

    double widest() const { return std::ldexp(1.0, magnitudes - 1); }
};

// An entry of the extrapolation table.
struct Cell {
    double value;
    double spread;  // Ridders' error: the larger difference from its two parents
    double noise;   // rounding carried from f's values, one unit in the last place each
};

struct Best {
    double value = nan;
    double error = inf;

    // An estimate that has settled (relative error below `settled`) beats
    // one that has not, whatever their errors: steps far too large for f
    // give quotients near zero with a tiny absolute spread (sin at 10^4 from
    // steps of 10^3), which no digit of the true derivative could beat.
    bool settled_estimate() const { return error <= settled * std::fabs(value); }

    bool worse_than(double other_value, double other_error) const {
        const bool other_settled = other_error <= settled * std::fabs(other_value);
        return settled_estimate() != other_settled ? other_settled : other_error < error;
    }
};

enum class Stop { floor, budget, exhausted, steps };

class Sequence {
public:
    Sequence(const BatchFunction& f, double x, int n, const Stencil& stencil, const Options& options)
        : f_(f), x_(x), n_(n), stencil_(stencil), options_(options) {
        table_.reserve(24 * (stencil.columns + 1));
        points_.reserve(64);
        values_.reserve(64);
        level_values_.reserve(2 * (static_cast<std::size_t>(max_steps + stencil.magnitudes) + options.steps_per_batch));
    }

    Estimate run() {
        const double x_scale = std::fabs(x_);
        const bool small_x = x_scale > 0.0 && x_scale < 1.0;
        int top = top_exponent(small_x ? x_scale : std::max(x_scale, 1.0));
        const int x_top = top;
        bool may_widen = small_x;
        Stop stop = Stop::exhausted;
        for (;;) {
            const Outcome outcome = sequence(top, may_widen);
            if (outcome.stop != Stop::exhausted || outcome.failed_step == no_failure) {
                stop = outcome.stop;
                break;
            }
            if (outcome.failed_step == widen) {
                may_widen = false;
                top = top_exponent(1.0);
                continue;
            }
            saw_non_finite_ = true;
            // Back from a widened start to x's own scale first, then down.
            top = top > x_top && small_x ? x_top : outcome.failed_step - restart_shrink_exponent;
            may_widen = false;
            if (!usable_step(std::ldexp(1.0, top))) {
                break;
            }
        }
        return result(stop);
    }

private:
    static constexpr int no_failure = std::numeric_limits<int>::min();

    // The second row's entries rest on two values alone, which can agree by
    // chance (x log x at 1/2 and 1/4), so they may not win; but orders above
    // the fifth have only two or three steps before rounding takes over.
    std::size_t first_candidate_row() const { return n_ > drowned_orders ? 1 : 2; }

    std::size_t width(std::size_t k) const { return std::min(k, stencil_.columns) + 1; }
    Cell* cells(std::size_t k) { return table_.data() + k * (stencil_.columns + 1); }
    const Cell* cells(std::size_t k) const { return table_.data() + k * (stencil_.columns + 1); }
    static constexpr int widen = std::numeric_limits<int>::max();

    struct Outcome {
        Stop stop;
        int failed_step;  // exponent of the step at which values were not finite
    };

    // The exponent of the first step (a power of two, so that x + offset is
    // exact while the offset is not far below x's last place).
    // A reach that underflows to 0 (about a subnormal x) starts at the
    // smallest subnormal, where ilogb(0) would give INT_MIN.
    int top_exponent(double scale) const {
        const double first = reach * scale * stencil_.widening / stencil_.widest();
        constexpr int smallest = std::numeric_limits<double>::min_exponent - std::numeric_limits<double>::digits;
        int e = first > 0.0 ? std::ilogb(first) : smallest;
        while (!std::isfinite(std::fabs(x_) + stencil_.widest() * std::ldexp(1.0, e))) {
            e -= restart_shrink_exponent;
        }
        return e;
    }

    // A step is usable while x +- step keeps the step to within a few units
    // in the last place of x (power-of-two steps at least 16 of x's units
    // are exact) and the quotient's division by step^n stays finite.
    // A subnormal x's unit is the smallest subnormal, not the underflowed
    // 2^(e - 52); and a step that underflowed to 0 is no step.
    bool usable_step(double step) const {
        const double x_unit =
            x_ == 0.0 ? 0.0
                      : std::max(std::ldexp(1.0, std::ilogb(x_) - std::numeric_limits<double>::digits + 1),
                                 std::numeric_limits<double>::denorm_min());
        return step > 0.0 && step >= 16.0 * x_unit &&
               std::ilogb(step) * -n_ < std::numeric_limits<double>::max_exponent;
    }

    double point(std::size_t level, int top, int side) const {
        const double magnitude = std::ldexp(1.0, top + stencil_.magnitudes - 1 - static_cast<int>(level));
        return x_ + (side == 0 ? stencil_.sign : -1.0) * magnitude;
    }

    // Evaluates the new points of the steps first_step .. first_step + steps - 1
    // in one batch; false when the budget does not allow even one step.
    bool evaluate(int top, std::size_t first_step, std::size_t steps) {
        const auto sides = static_cast<std::size_t>(stencil_.sides);
        const auto deepest = [&](std::size_t s) { return first_step + s + static_cast<std::size_t>(stencil_.magnitudes) - 1; };
        const auto cost = [&](std::size_t s) {
            const std::size_t levels = deepest(s) + 1 - levels_done_;
            return levels * sides + (stencil_.center && !center_done_ ? 1 : 0);
        };
        const std::int64_t left = options_.max_evaluations - evaluations_;
        while (steps > 0 && static_cast<std::int64_t>(cost(steps - 1)) > left) {
            --steps;
        }
        if (steps == 0) {
            return false;
        }
        points_.clear();
        if (stencil_.center && !center_done_) {
            points_.push_back(x_);
        }
        for (std::size_t level = levels_done_; level <= deepest(steps - 1); ++level) {
            for (int side = 0; side < stencil_.sides; ++side) {
                points_.push_back(point(level, top, side));
            }
        }
        values_.resize(points_.size());
        f_(points_.data(), values_.data(), points_.size());
        evaluations_ += static_cast<std::int64_t>(points_.size());
        std::size_t i = 0;
        if (stencil_.center && !center_done_) {
            center_ = values_[i++];
            center_done_ = true;
        }
        for (; i < values_.size(); i += sides) {
            level_values_.push_back(values_[i]);
            level_values_.push_back(sides == 2 ? values_[i + 1] : 0.0);
        }
        levels_done_ = deepest(steps - 1) + 1;
        return true;
    }

    // The basic quotient of step k (offsets up to 2^(m-1) h, h = 2^(top-k))
    // with its rounding; value NaN if a value is not finite.
    Cell quotient(int top, std::size_t k) const {
        double sum = 0.0;
        double magnitude = 0.0;
        std::size_t w = 0;
        const auto add = [&](double value) {
            const double term = stencil_.weights[w++] * value;
            sum += term;
            magnitude += std::fabs(term);
            return std::isfinite(value);
        };
        bool finite = !stencil_.center || add(center_);
        for (int j = 0; j < stencil_.magnitudes; ++j) {
            const std::size_t level = k + static_cast<std::size_t>(stencil_.magnitudes - 1 - j);
            finite = add(level_values_[2 * level]) && finite;
            if (stencil_.sides == 2) {
                finite = add(level_values_[2 * level + 1]) && finite;
            }
        }
        const int scale = -n_ * (top - static_cast<int>(k));
        const double value = std::ldexp(sum, scale);
        if (!finite || !std::isfinite(value)) {
            return {nan, inf, inf};
        }
        return {value, inf, eps * (std::ldexp(magnitude, scale) + std::fabs(value))};
    }

    Outcome sequence(int top, bool may_widen) {
        const Best before = best_;
        const Outcome outcome = walk(top, may_widen);
        rescore(before);
        return outcome;
    }

    // Halves the step from 2^top until a stop; every entry goes into table_.
    Outcome walk(int top, bool may_widen) {
        levels_done_ = 0;
        center_done_ = false;
        level_values_.clear();
        table_.clear();
        rows_ = 0;
        best_row_ = 0;
        int failing = 0;
        for (std::size_t k = 0; k < static_cast<std::size_t>(max_steps); ++k) {
            const int step = top - static_cast<int>(k);
            if (k > 0 && !usable_step(std::ldexp(1.0, step))) {
                return {Stop::steps, no_failure};
            }
            if (levels_done_ < k + static_cast<std::size_t>(stencil_.magnitudes)
                && !evaluate(top, k, options_.steps_per_batch)) {
                return {Stop::budget, no_failure};
            }
            const Cell basic = quotient(top, k);
            if (std::isnan(basic.value)) {
                return {Stop::exhausted, step};
            }
            if (k == 0 && may_widen && basic.noise > drowned * std::pow(100.0, std::max(0, n_ - drowned_orders)) * std::fabs(basic.value)) {
                return {Stop::exhausted, widen};
            }
            table_.resize((k + 1) * (stencil_.columns + 1));
            Cell* row = cells(k);
            const Cell* const previous = k > 0 ? cells(k - 1) : nullptr;
            row[0] = basic;
            rows_ = k + 1;
            bool improved = false;
            if (k > 0) {
                for (std::size_t j = 1; j < width(k); ++j) {
                    const double q = std::ldexp(1.0, stencil_.power * static_cast<int>(j)) - 1.0;
                    const Cell& finer = row[j - 1];
                    const Cell& coarser = previous[j - 1];
                    const double value = numerics::richardson_step(finer.value, coarser.value, q);
                    const double noise = finer.noise * (1.0 + 1.0 / q) + coarser.noise / q;
                    const double spread = std::max(std::fabs(value - finer.value), std::fabs(value - coarser.value));
                    row[j] = {value, spread, noise};
                    if (k >= first_candidate_row() && best_.worse_than(value, spread + 2.0 * noise)) {
                        best_ = {value, spread + 2.0 * noise};
                        best_row_ = k;
                        improved = true;
                    }
                }
            }
            failing = improved || k < 2 || implied_noise(k) > noisiest ? 0 : failing + 1;
            // The next step's rounding alone outgrows the best estimate, and, while
            // no estimate has settled, the quotient itself.
            const double next_noise = std::ldexp(basic.noise, n_);
            if (next_noise >= (best_.settled_estimate() ? best_.error : std::max(best_.error, std::fabs(basic.value)))) {
                return {Stop::floor, no_failure};
            }
            if (failing >= failing_steps && best_.settled_estimate()) {
                return {Stop::floor, no_failure};
            }
            last_basic_ = basic.value;
        }
        return {Stop::steps, no_failure};
    }

    // The relative noise in f's values that row k's spreads imply: the
    // smallest ratio of an entry's spread to the rounding it carries.
    double implied_noise(std::size_t k) const {
        double ratio = inf;
        for (std::size_t j = 1; j < width(k); ++j) {
            ratio = std::min(ratio, cells(k)[j].spread / cells(k)[j].noise);
        }
        return ratio * eps;
    }

    // The rows after the best one failed to improve on it: their spreads
    // are f's noise, not truncation, and measure it. Where that noise is
    // above f's rounding, the entries are scored again with it, so that the
    // winner and its error account for the noise actually seen.
    void rescore(const Best& before) {
        double ratio = 1.0;
        for (std::size_t k = best_row_ + 1; k < rows_; ++k) {
            const double row_ratio = implied_noise(k) / eps;
            if (std::isfinite(row_ratio)) {
                ratio = std::max(ratio, row_ratio);
            }
        }
        if (ratio <= 1.0) {
            return;
        }
        best_ = before;
        for (std::size_t k = first_candidate_row(); k < rows_; ++k) {
            for (std::size_t j = 1; j < width(k); ++j) {
                const Cell& cell = cells(k)[j];
                const double error = cell.spread + 2.0 * ratio * cell.noise;
                if (best_.worse_than(cell.value, error)) {
                    best_ = {cell.value, error};
                }
            }
        }
    }

    Estimate result(Stop stop) const {
        Estimate estimate{best_.value, best_.error, evaluations_, Shortfall::none};
        if (std::isinf(best_.error)) {
            estimate.value = last_basic_;
            estimate.shortfall = stop == Stop::budget ? Shortfall::budget
                                 : saw_non_finite_   ? Shortfall::not_a_number
                                                     : Shortfall::divergence;
            return estimate;
        }
        if (stop == Stop::steps) {
            // Extrapolation that never reached the noise floor has not converged
            // and its spreads understate the error: it is at least as far off
            // as the finest quotient's distance from it.
            estimate.error = std::max(estimate.error, std::fabs(best_.value - last_basic_));
        }
        if (estimate.error <= options_.rtol * std::fabs(estimate.value)) {
            return estimate;
        }
        if (stop == Stop::budget) {
            estimate.shortfall = Shortfall::budget;
        } else if (stop == Stop::steps || estimate.error > std::fabs(estimate.value)) {
            estimate.shortfall = Shortfall::divergence;
        } else {
            estimate.shortfall = Shortfall::roundoff;
        }
        return estimate;
    }

    const BatchFunction& f_;
    double x_;
    int n_;
    const Stencil& stencil_;
    const Options& options_;

    std::vector<double> points_;
    std::vector<double> values_;
    std::vector<double> level_values_;  // per level: + side, - side (or unused)
    std::size_t levels_done_ = 0;
    double center_ = 0.0;
    bool center_done_ = false;
    std::int64_t evaluations_ = 0;
    bool saw_non_finite_ = false;
    double last_basic_ = nan;
    Best best_;
    // The current sequence's table, row k at k * (columns + 1), width(k) cells.
    std::vector<Cell> table_;
    std::size_t rows_ = 0;
    std::size_t best_row_ = 0;
};

}  // namespace

std::vector<double> finite_difference_weights(const std::vector<double>& points, double z, int order) {
    if (order < 0 || points.size() < static_cast<std::size_t>(order) + 1) {
        throw InvalidArgument("finite_difference_weights needs at least order + 1 points");
    }
    // Fornberg's recursion: c[i][k] is the weight of points[i] for the k-th
    // derivative on the points seen so far; adding a point updates the
    // weights of the old points and gives those of the new one.
    const std::size_t count = points.size();
    const auto orders = static_cast<std::size_t>(order) + 1;
    std::vector<double> c(count * orders, 0.0);
    const auto at = [&](std::size_t i, std::size_t k) -> double& { return c[i * orders + k]; };
    at(0, 0) = 1.0;
    double c1 = 1.0;
    double c4 = points[0] - z;
    for (std::size_t i = 1; i < count; ++i) {
        const std::size_t top = std::min(i, orders - 1);
        double c2 = 1.0;
        const double c5 = c4;
        c4 = points[i] - z;
        for (std::size_t j = 0; j < i; ++j) {
            const double c3 = points[i] - points[j];
            if (c3 == 0.0) {
                throw InvalidArgument("finite_difference_weights needs distinct points");
            }
            c2 *= c3;
            if (j == i - 1) {
                for (std::size_t k = top; k > 0; --k) {
                    at(i, k) = c1 * (static_cast<double>(k) * at(i - 1, k - 1) - c5 * at(i - 1, k)) / c2;
                }
                at(i, 0) = -c1 * c5 * at(i - 1, 0) / c2;
            }
            for (std::size_t k = top; k > 0; --k) {
                at(j, k) = (c4 * at(j, k) - static_cast<double>(k) * at(j, k - 1)) / c3;
            }
            at(j, 0) = c4 * at(j, 0) / c3;
        }
        c1 = c2;
    }
    std::vector<double> weights(count);
    for (std::size_t i = 0; i < count; ++i) {
        weights[i] = at(i, orders - 1);
    }
    return weights;
}

Estimate derivative(const BatchFunction& f, double x, int n, Direction direction, const Options& options) {
    check_arguments(x, n, options);
    if (n == 0 && direction == Direction::both) {
        double value = 0.0;
        f(&x, &value, 1);
        if (std::isnan(value)) {
            return {value, inf, 1, Shortfall::not_a_number};
        }
        return {value, 0.0, 1, Shortfall::none};
    }
    const Stencil stencil(n, direction);
    return Sequence(f, x, n, stencil, options).run();
}

}  // namespace orvane::PreciseDifferentiation
