#include "differentiation/precise.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <string_view>

#include "errors.hpp"
#include "numerics/constants.hpp"
#include "numerics/richardson.hpp"
#include "series/precise_analytic.hpp"

namespace orvane::PreciseDifferentiation {

namespace {

using numerics::eps;
using numerics::inf;
using numerics::nan;
using numerics::smallest_normal;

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
// Chebyshev one-sided stencils: 10 points beyond the n + 1 that order n
// needs (each gains a power of the span), spans shrinking by
// 2^(1/steps_per_halving) from reach * widening = 8 times x's scale. On
// orders 5 to 10 of entire and of nearly singular functions, 8 points or a
// first span of 4 lost digits; 12 points or a span of 16 gained little for
// more evaluations.
constexpr int chebyshev_extra_points = 10;
constexpr std::size_t steps_per_halving = 2;
constexpr double chebyshev_widening = 16.0;
// Finer levels that a jump seen by the one-sided checks must survive.
constexpr int confirming_levels = 6;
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
// One-sided orders above the fourth take m = n + 11 magnitudes at the
// Chebyshev points of the first kind of (0, 1) instead (h is then the span,
// and x itself is never a point), accurate to h^(m - n), and shrink h by
// 2^(1/2) per step: halving a ladder of n + 1 offsets multiplies the
// rounding by 2^n per step, faster than its first-order extrapolation gains
// at such orders, while an interpolant on Chebyshev points is close to the
// best polynomial of its degree (L. N. Trefethen, 2013, Approximation Theory
// and Approximation Practice, SIAM), so that more points buy accuracy
// without the weights of equally spaced ones. One extrapolation column
// removes the leading power of such steps.
struct Stencil {
    bool center;
    int sides;        // 2 for central, 1 for one-sided
    double sign;      // the side of the one-sided stencil, or +1
    bool chebyshev;
    int magnitudes;   // m: the offsets run to 2^(m-1), or to below 1 at Chebyshev points
    int power;        // the error's leading power of h (see exponent)
    std::size_t columns;
    // High central orders start wider: their weights grow like 2^(m^2), and
    // the rounding of a quotient over steps too small drowns every digit.
    // Chebyshev stencils start at a span of 8 times x's scale: the steps
    // reach the span where rounding takes over with rows enough to choose
    // from.
    double widening;
    std::vector<double> weights;  // center first, then per magnitude: + side, - side

    // extra_points: Chebyshev points beyond the n + 1 that order n needs;
    // with none, the error expands in every power of h and takes the
    // ladder's columns.
    Stencil(int n, Direction direction, int extra_points = chebyshev_extra_points)
        : center(direction == Direction::both && n % 2 == 0),
          sides(direction == Direction::both ? 2 : 1),
          sign(direction == Direction::left ? -1.0 : 1.0),
          chebyshev(direction != Direction::both && n > 4),
          magnitudes(direction == Direction::both ? (n + 1) / 2 : chebyshev ? n + 1 + extra_points : n + 1),
          power(direction == Direction::both ? 2 : chebyshev ? magnitudes - n : 1),
          columns(direction == Direction::both                 ? central_columns
                  : chebyshev && extra_points > 0 ? 1
                                                  : one_sided_columns),
          widening(chebyshev ? chebyshev_widening
                   : direction == Direction::both ? std::ldexp(1.0, (magnitudes - 1) / 2)
                                                  : 1.0) {
        std::vector<double> offsets;
        if (center) {
            offsets.push_back(0.0);
        }
        for (int j = 0; j < magnitudes; ++j) {
            offsets.push_back(sign * magnitude(j));
            if (sides == 2) {
                offsets.push_back(-magnitude(j));
            }
        }
        weights = finite_difference_weights(offsets, 0.0, n);
    }

    // Chebyshev points ascending from the one nearest x.
    double magnitude(int j) const {
        return chebyshev ? 0.5 * (1.0 - std::cos((2.0 * j + 1.0) * numerics::pi / (2.0 * magnitudes))) : std::ldexp(1.0, j);
    }
    double widest() const { return magnitude(magnitudes - 1); }

    // The step k of a sequence that starts at 2^top.
    double step(int top, std::size_t k) const {
        const int halvings = static_cast<int>(chebyshev ? k / steps_per_halving : k);
        const double rest = chebyshev ? std::exp2(-static_cast<double>(k % steps_per_halving) / steps_per_halving) : 1.0;
        return std::ldexp(rest, top - halvings);
    }
    // The power of h that extrapolation column j removes: the error of a
    // ladder's quotient expands in h^power, h^(2 power), ..., a Chebyshev
    // quotient's in every power from h^power on.
    int exponent(int j) const { return chebyshev ? power + j - 1 : power * j; }
    // The ratio of consecutive steps to the power p.
    double ratio_power(int p) const {
        return chebyshev ? std::exp2(static_cast<double>(p) / steps_per_halving) : std::ldexp(1.0, p);
    }
    // Ridders' spread measures the leading term c h by its change over one
    // step, a factor 1 - 1/r of it: a half for halving, less for slower
    // steps, whose spreads are scaled up to mean what they mean for halving.
    double spread_scale() const { return 0.5 / (1.0 - 1.0 / ratio_power(1)); }
    // The level (index among the sequence's values) of magnitude j at step
    // k: the ladder's steps share all levels but one; Chebyshev ones share
    // none.
    std::size_t level(std::size_t k, int j) const {
        const auto m = static_cast<std::size_t>(magnitudes);
        return chebyshev ? k * m + static_cast<std::size_t>(j) : k + m - 1 - static_cast<std::size_t>(j);
    }
    std::size_t deepest_level(std::size_t k) const { return level(k, chebyshev ? magnitudes - 1 : 0); }
    // The offset of a level from x (on the + side), for a sequence from 2^top.
    double offset(std::size_t level, int top) const {
        if (!chebyshev) {
            return std::ldexp(1.0, top + magnitudes - 1 - static_cast<int>(level));
        }
        const auto m = static_cast<std::size_t>(magnitudes);
        return magnitude(static_cast<int>(level % m)) * step(top, level / m);
    }
};

// An entry of the extrapolation table.
struct Cell {
    double value;
    double spread;  // Ridders' error: the larger difference from its two parents
    double noise;   // rounding carried from f's values, one unit in the last place each
    // What an absolute error of 1 in each of f's values makes of the entry:
    // the weights' moduli over h^n, carried through the extrapolation.
    double amplification;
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

double unit_in_last_place(double v) {
    int exponent = 0;
    std::frexp(v, &exponent);
    return std::max(std::ldexp(1.0, exponent - std::numeric_limits<double>::digits), std::numeric_limits<double>::denorm_min());
}

// The weight of v's lowest set bit.
double binary_spacing(double v) {
    int exponent = 0;
    double mantissa = std::ldexp(std::frexp(std::fabs(v), &exponent), std::numeric_limits<double>::digits);
    int bits = 0;
    while (std::fmod(mantissa, 2.0) == 0.0 && bits < std::numeric_limits<double>::digits) {
        mantissa *= 0.5;
        ++bits;
    }
    return std::ldexp(1.0, exponent - std::numeric_limits<double>::digits + bits);
}

// The weight of the last digit of v's shortest decimal form that reads back as v.
double decimal_spacing(double v) {
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::scientific);
    const std::string_view form(text.data(), static_cast<std::size_t>(written.ptr - text.data()));
    const std::size_t e = form.find('e');
    const std::size_t point = form.find('.');
    const int fraction_digits = point == std::string_view::npos ? 0 : static_cast<int>(e - point - 1);
    return std::pow(10.0, std::stoi(std::string(form.substr(e + 1))) - fraction_digits);
}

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
        // Only where a confident answer is at stake, an exact zero included (the
        // odd-order central quotients of an f even about x are exactly 0, with
        // a jump at x or not): finer levels of a noisy walk would measure their
        // noise.
        if (stop == Stop::floor && (meets_rtol(best_.value, best_.error) || zero_candidate())) {
            complete_one_sided_levels(zero_candidate() ? 2 : 1);
            // Steps too large for a steep f make a jump of it (atan(10x) at 0
            // looks like a step from steps of 1/4): finer ones confirm one.
            for (int more = 0; more < confirming_levels && (jump_at_order_n() > 0.0 || lower_order_jumps()) && add_level();
                 ++more) {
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
        // ilogb(inf) is INT_MAX, from which the loop below would count down
        // for seconds: start just above the largest exponent, of the same
        // parity, so that it stops at the same step.
        constexpr int above_largest = std::numeric_limits<double>::max_exponent + 1;
        int e = !(first > 0.0) ? smallest : std::isfinite(first) ? std::ilogb(first) : above_largest;
        while (!std::isfinite(std::fabs(x_) + stencil_.widest() * std::ldexp(1.0, e))) {
            e -= restart_shrink_exponent;
        }
        return e;
    }

    // A step is usable while its nearest offset stays at least 16 units in
    // the last place of x away from it (power-of-two offsets there are
    // exact; rounded Chebyshev ones stay apart and off x) and the quotient's
    // division by step^n stays finite.
    // A subnormal x's unit is the smallest subnormal, not the underflowed
    // 2^(e - 52); and a step that underflowed to 0 is no step.
    bool usable_step(double step) const {
        const double x_unit =
            x_ == 0.0 ? 0.0
                      : std::max(std::ldexp(1.0, std::ilogb(x_) - std::numeric_limits<double>::digits + 1),
                                 std::numeric_limits<double>::denorm_min());
        return step > 0.0 && step * stencil_.magnitude(0) >= 16.0 * x_unit &&
               std::ilogb(step) * -n_ < std::numeric_limits<double>::max_exponent;
    }

    double point(std::size_t level, int top, int side) const {
        return x_ + (side == 0 ? stencil_.sign : -1.0) * stencil_.offset(level, top);
    }

    // The weights of step k's Chebyshev stencil on the points f was given:
    // x + offset rounds, by up to half a unit of x's last place, and weights
    // for the intended offsets would turn that into an error of the size of
    // f's rounding times x f' / f.
    std::vector<double> chebyshev_weights(int top, std::size_t k) const {
        const double h = stencil_.step(top, k);
        std::vector<double> offsets;
        for (int j = 0; j < stencil_.magnitudes; ++j) {
            offsets.push_back((point(stencil_.level(k, j), top, 0) - x_) / h);
        }
        return finite_difference_weights(offsets, 0.0, n_);
    }

    // Evaluates the new points of the steps first_step .. first_step + steps - 1
    // in one batch; false when the budget does not allow even one step.
    bool evaluate(int top, std::size_t first_step, std::size_t steps) {
        const auto sides = static_cast<std::size_t>(stencil_.sides);
        const auto deepest = [&](std::size_t s) { return stencil_.deepest_level(first_step + s); };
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
        double weights = 0.0;
        double largest = 0.0;
        std::vector<double> rounded;
        if (stencil_.chebyshev) {
            rounded = chebyshev_weights(top, k);
        }
        const std::vector<double>& stencil_weights = stencil_.chebyshev ? rounded : stencil_.weights;
        const auto add = [&](double value) {
            const double weight = stencil_weights[w++];
            const double term = weight * value;
            sum += term;
            largest = std::max(largest, std::fabs(value));
            // A value below the normal range is rounded to a fixed spacing,
            // not relative to itself: a unit of the smallest normal's last
            // place, which the division by h^n can make large (order 0 has
            // none, and its exact zeros stay exact).
            magnitude += std::fabs(term) + (n_ > 0 ? std::fabs(weight) * smallest_normal : 0.0);
            weights += std::fabs(weight);
            return std::isfinite(value);
        };
        bool finite = !stencil_.center || add(center_);
        for (int j = 0; j < stencil_.magnitudes; ++j) {
            const std::size_t level = stencil_.level(k, j);
            finite = add(level_values_[2 * level]) && finite;
            if (stencil_.sides == 2) {
                finite = add(level_values_[2 * level + 1]) && finite;
            }
        }
        // Over h^n: a power of two on the ladder, exactly.
        const int scale = -n_ * (top - static_cast<int>(k));
        const double divisor = stencil_.chebyshev ? std::pow(stencil_.step(top, k), n_) : 1.0;
        const auto over_step = [&](double v) { return stencil_.chebyshev ? v / divisor : std::ldexp(v, scale); };
        const double value = over_step(sum);
        if (!finite || !std::isfinite(value)) {
            return {nan, inf, inf, inf};
        }
        const double noise = eps * (over_step(magnitude) + std::fabs(value));
        // Normal values whose quotient's rounding falls below the smallest
        // subnormal (steps of x's own size at |x| near 1e308, over h^n): the
        // division lost the quotient with its rounding, and quotients that all
        // read 0 would agree exactly (sin at 1e300), as would values that
        // agree to their last place. Such a quotient says nothing. Values below
        // the normal range make a tiny quotient honestly.
        if (largest >= smallest_normal && noise < std::numeric_limits<double>::denorm_min()) {
            return {value, inf, inf, over_step(weights)};
        }
        return {value, inf, noise, over_step(weights)};
    }

    Outcome sequence(int top, bool may_widen) {
        before_ = best_;
        const Outcome outcome = walk(top, may_widen);
        rescore();
        return outcome;
    }

    // The spacing of f's values where they are quantised (float32 results,
    // values rounded to some decimals), else about a unit in their last
    // place: the finest that any value of the sequence shows, in binary (its
    // lowest set bit) or in decimal (the last digit of its shortest form).
    // Values met more than once (a constant f, or an even one about x) say
    // nothing.
    double quantum() {
        // Most functions give a value that is fine in both forms at once, and
        // one such value settles the sequence: each value is looked at once.
        for (; values_checked_ < level_values_.size() && !fine_value_seen_; ++values_checked_) {
            const double v = level_values_[values_checked_];
            fine_value_seen_ = v != 0.0 && std::isfinite(v) &&
                               std::max(binary_spacing(v), decimal_spacing(v)) < 16.0 * unit_in_last_place(v);
        }
        if (fine_value_seen_) {
            return 0.0;
        }
        // Few digits alone are no sign: a polynomial at x and steps of few
        // digits has exact values of few digits, but more at each finer step,
        // while quantised values have all theirs from the start. A form
        // counts only where the first two steps' values already need as many
        // digits in it as any later one, over three steps or more.
        std::vector<double> first;
        std::vector<double> later;
        for (std::size_t level = 0; level < levels_done_; ++level) {
            for (int side = 0; side < stencil_.sides; ++side) {
                const double v = level_values_[2 * level + static_cast<std::size_t>(side)];
                (level < 2 ? first : later).push_back(v);
            }
        }
        if (stencil_.center && center_done_) {
            later.push_back(center_);
        }
        const auto digits = [](const std::vector<double>& values, auto spacing) {
            double most = 0.0;  // the most digits, as value's last place over spacing
            for (const double v : values) {
                if (v != 0.0 && std::isfinite(v)) {
                    most = std::max(most, unit_in_last_place(v) / spacing(v));
                }
            }
            return most;
        };
        // And the values have digits enough for a format (10 bits, as a
        // float16's; 5 decimals): exact values of a linear f at x and steps
        // of few digits have few and keep them over the first steps.
        const auto saturated = [&](auto spacing, double fewest) {
            const double most = digits(later, spacing);
            return levels_done_ >= 3 && digits(first, spacing) >= most && most >= fewest;
        };
        const bool binary = saturated(binary_spacing, std::ldexp(1.0, 10 - std::numeric_limits<double>::digits));
        const bool decimal = saturated(decimal_spacing, 1e4 * eps);
        std::vector<double> values = first;
        values.insert(values.end(), later.begin(), later.end());
        std::sort(values.begin(), values.end());
        double finest = inf;
        double coarsest_in_units = inf;  // the least spacing in units of a value's last place
        int seen = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double v = values[i];
            const bool repeated = (i > 0 && values[i - 1] == v) || (i + 1 < values.size() && values[i + 1] == v);
            if (!repeated && v != 0.0 && std::isfinite(v)) {
                const double spacing = std::max(binary ? binary_spacing(v) : 0.0, decimal ? decimal_spacing(v) : 0.0);
                finest = std::min(finest, spacing);
                coarsest_in_units = std::min(coarsest_in_units, spacing / unit_in_last_place(v));
                ++seen;
            }
        }
        // A few doubles in ten have a decimal form shorter than 16 digits:
        // four values or more, so that one shows the finest spacing; and only
        // spacings well above every value's own rounding add to the noise.
        return seen >= 4 && coarsest_in_units >= 16.0 ? finest : 0.0;
    }

    // Every entry of the current table scored again, its rounding taken
    // `ratio` times and the quantisation of f's values added.
    void score(double ratio) {
        best_ = before_;
        for (std::size_t k = first_candidate_row(); k < rows_; ++k) {
            for (std::size_t j = 1; j < width(k); ++j) {
                const Cell& cell = cells(k)[j];
                const double error = cell.spread + 2.0 * (ratio * cell.noise + resolution_ * cell.amplification);
                if (best_.worse_than(cell.value, error)) {
                    best_ = {cell.value, error};
                    best_row_ = k;
                }
            }
        }
    }

    // Halves the step from 2^top until a stop; every entry goes into table_.
    Outcome walk(int top, bool may_widen) {
        top_ = top;
        levels_done_ = 0;
        center_done_ = false;
        level_values_.clear();
        values_checked_ = 0;
        fine_value_seen_ = false;
        table_.clear();
        rows_ = 0;
        best_row_ = 0;
        int failing = 0;
        for (std::size_t k = 0; k < static_cast<std::size_t>(max_steps); ++k) {
            const double step = stencil_.step(top, k);
            if (!usable_step(step)) {
                // A first step whose points round onto x or onto each other (at a
                // subnormal x): wider ones if any, else doubles cannot resolve them.
                if (k == 0 && may_widen) {
                    return {Stop::exhausted, widen};
                }
                saw_unresolved_ = saw_unresolved_ || k == 0;
                return {Stop::steps, no_failure};
            }
            if (levels_done_ <= stencil_.deepest_level(k)) {
                if (!evaluate(top, k, options_.steps_per_batch)) {
                    return {Stop::budget, no_failure};
                }
                const double resolution = 0.5 * quantum();
                if (resolution != resolution_) {
                    resolution_ = resolution;
                    score(1.0);
                }
            }
            const Cell basic = quotient(top, k);
            if (std::isnan(basic.value)) {
                return {Stop::exhausted, std::ilogb(step)};
            }
            if (k == 0 && may_widen && basic.noise > drowned * std::pow(100.0, std::max(0, n_ - drowned_orders)) * std::fabs(basic.value)) {
                return {Stop::exhausted, widen};
            }
            // A first step given up for a wider one does not set the scale: its
            // quotient is drowned, and over steps of a tiny x's size huge.
            if (k == 0) {
                double largest = std::fabs(center_done_ ? center_ : 0.0);
                for (const double v : level_values_) {
                    largest = std::max(largest, std::isfinite(v) ? std::fabs(v) : 0.0);
                }
                scale_ = std::max(scale_, largest / std::pow(std::ldexp(stencil_.widest(), top), n_));
            }
            table_.resize((k + 1) * (stencil_.columns + 1));
            Cell* row = cells(k);
            const Cell* const previous = k > 0 ? cells(k - 1) : nullptr;
            row[0] = basic;
            rows_ = k + 1;
            bool improved = false;
            if (k > 0) {
                for (std::size_t j = 1; j < width(k); ++j) {
                    const double q = stencil_.ratio_power(stencil_.exponent(static_cast<int>(j))) - 1.0;
                    const Cell& finer = row[j - 1];
                    const Cell& coarser = previous[j - 1];
                    const double value = numerics::richardson_step(finer.value, coarser.value, q);
                    const double noise = finer.noise * (1.0 + 1.0 / q) + coarser.noise / q;
                    const double amplification = finer.amplification * (1.0 + 1.0 / q) + coarser.amplification / q;
                    const double spread =
                        std::max(std::fabs(value - finer.value), std::fabs(value - coarser.value)) * stencil_.spread_scale();
                    row[j] = {value, spread, noise, amplification};
                    const double error = spread + 2.0 * (noise + resolution_ * amplification);
                    if (k >= first_candidate_row() && best_.worse_than(value, error)) {
                        best_ = {value, error};
                        best_row_ = k;
                        improved = true;
                    }
                }
            }
            if (std::isinf(basic.noise)) {
                // Its entries cannot win; finer steps divide by less and may
                // bring the quotients within range.
                saw_unresolved_ = true;
                last_basic_ = basic.value;
                continue;
            }
            failing = improved || k < 2 || implied_noise(k) > noisiest ? 0 : failing + 1;
            // The next step's rounding alone outgrows the best estimate, and, while
            // no estimate has settled, the quotient itself.
            const double next_noise = (basic.noise + resolution_ * basic.amplification) * stencil_.ratio_power(n_);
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
    void rescore() {
        double ratio = 1.0;
        for (std::size_t k = best_row_ + 1; k < rows_; ++k) {
            const double row_ratio = implied_noise(k) / eps;
            if (std::isfinite(row_ratio)) {
                ratio = std::max(ratio, row_ratio);
            }
        }
        noise_ = ratio;
        if (ratio > 1.0) {
            score(ratio);
        }
    }

    // The magnitudes of the one-sided stencils of order n on the central
    // walk's points (see one_sided_gaps); those of lower orders take fewer.
    std::size_t one_sided_reach() const { return static_cast<std::size_t>(stencil_.center ? n_ : n_ + 1); }

    // The one-sided checks compare two steps (three for an exact zero). A
    // central walk that stopped before it had their levels (for max(0, x)^3
    // and n = 3 the central quotients are exact, and agree at once) takes the
    // levels it lacks, while the budget and the steps allow.
    void complete_one_sided_levels(std::size_t steps) {
        const std::size_t needed = one_sided_reach() + steps;
        if (levels_done_ < needed && level_usable(needed - 1)) {
            evaluate(top_, levels_done_ + 1 - static_cast<std::size_t>(stencil_.magnitudes), needed - levels_done_);
        }
    }

    // Evaluates the next finer level of a central walk, while the steps and
    // the budget allow.
    bool add_level() {
        return level_usable(levels_done_) &&
               evaluate(top_, levels_done_ + 1 - static_cast<std::size_t>(stencil_.magnitudes), 1);
    }

    // Whether a central walk may go on to the given level.
    bool level_usable(std::size_t level) const {
        return stencil_.sides == 2 && levels_done_ >= static_cast<std::size_t>(stencil_.magnitudes) &&
               usable_step(std::ldexp(1.0, top_ + stencil_.magnitudes - 1 - static_cast<int>(level)));
    }

    struct Gap {
        std::size_t level;
        double value;  // right minus left
    };

    // For a central stencil, the gaps between the one-sided quotients of the
    // given order from either side at the three finest levels where they
    // stand well above their rounding (noise: f's noise in units of its
    // rounding), finest first. Where that derivative jumps at x, central
    // quotients give the mean of the two sides (max(0, x)^2 at 0 for order
    // 2), or exactly 0 when f is even about x and the order odd (|x|^3 at 0
    // for order 3). The one-sided stencils are x (with_center) and
    // x +- 2^j h, all on the central walk's points, so the gaps cost no
    // evaluation.
    std::vector<Gap> one_sided_gaps(int order, bool with_center, double noise) const {
        std::vector<Gap> gaps;
        if (stencil_.sides != 2) {
            return gaps;
        }
        std::vector<double> right;
        std::vector<double> left;
        if (with_center) {
            right.push_back(0.0);
            left.push_back(0.0);
        }
        const auto reach = static_cast<std::size_t>(with_center ? order : order + 1);
        for (std::size_t j = 0; j < reach; ++j) {
            right.push_back(std::ldexp(1.0, static_cast<int>(j)));
            left.push_back(-std::ldexp(1.0, static_cast<int>(j)));
        }
        const std::vector<double> right_weights = finite_difference_weights(right, 0.0, order);
        const std::vector<double> left_weights = finite_difference_weights(left, 0.0, order);
        for (std::size_t level = levels_done_; level-- > reach - 1 && gaps.size() < 3;) {
            double difference = 0.0;
            double magnitude = 0.0;
            double weights = 0.0;
            std::size_t w = 0;
            const auto add = [&](double right_value, double left_value) {
                difference += right_weights[w] * right_value - left_weights[w] * left_value;
                magnitude += std::fabs(right_weights[w] * right_value) + std::fabs(left_weights[w] * left_value);
                weights += std::fabs(right_weights[w]) + std::fabs(left_weights[w]);
                ++w;
            };
            if (with_center) {
                add(center_, center_);
            }
            for (std::size_t j = 0; j < reach; ++j) {
                add(level_values_[2 * (level - j)], level_values_[2 * (level - j) + 1]);
            }
            const int scale = -order * (top_ + stencil_.magnitudes - 1 - static_cast<int>(level));
            const double gap = std::ldexp(difference, scale);
            const double rounding = std::ldexp(noise * eps * magnitude + resolution_ * weights, scale);
            if (std::isfinite(gap) && std::fabs(gap) > 1000.0 * rounding) {
                gaps.push_back({level, gap});
            }
        }
        return gaps;
    }

    // The gap of order n at its finest level when it shrinks by less than
    // `least_growth` per halving of the step (grows, above 1), else 0: a
    // smooth f's gap halves with the step, the one-sided quotients being
    // first order. A jump in a lower order, or an infinite derivative (cbrt
    // at 0), makes it grow. noise as for one_sided_gaps.
    double one_sided_gap(double least_growth, double noise) const {
        const std::vector<Gap> gaps = one_sided_gaps(n_, stencil_.center, noise);
        // Two steps can grow by chance where high orders have no asymptotic
        // range before rounding takes over (exp(-sin(x)^2) at pi/2, n = 7).
        if (gaps.size() < (least_growth > 1.0 ? 3 : 2)) {
            return 0.0;
        }
        for (std::size_t i = 1; i < gaps.size(); ++i) {
            if (std::fabs(gaps[i - 1].value) < least_growth * std::fabs(gaps[i].value)) {
                return 0.0;
            }
        }
        return std::fabs(gaps[0].value);
    }

    // The jump J of the given order's derivative, told apart from a smooth
    // f's gap more strictly than one_sided_gap does: the gap is
    // J + c h + ..., and extrapolated from the two finest of three
    // consecutive levels, and from the two coarsest, it gives J twice. A
    // smooth f's J is 0: its extrapolations fall well below the gap and
    // differ fourfold; steps too large for f give extrapolations that
    // disagree. The larger of the extrapolation and the finest gap where the
    // two agree and stand near the gap, else 0.
    double one_sided_jump(int order, bool with_center, double noise) const {
        const std::vector<Gap> gaps = one_sided_gaps(order, with_center, noise);
        if (gaps.size() < 3 || gaps[0].level != gaps[2].level + 2) {
            return 0.0;
        }
        const double fine = 2.0 * gaps[0].value - gaps[1].value;
        const double coarse = 2.0 * gaps[1].value - gaps[2].value;
        const bool agree = std::fabs(fine - coarse) <= 0.25 * std::fabs(fine) &&
                           std::fabs(fine) >= 0.5 * std::fabs(gaps[0].value);
        return agree ? std::max(std::fabs(fine), std::fabs(gaps[0].value)) : 0.0;
    }

    // Whether a derivative below the n-th jumps at x (|x| at 0 for n = 3,
    // whose central quotients of odd order are exactly 0): the n-th does not
    // exist.
    bool lower_order_jumps() const {
        for (int order = 0; order < n_; ++order) {
            if (one_sided_jump(order, false, noise_) > 0.0) {
                return true;
            }
        }
        return false;
    }

    // A value within its error of 0 that is not within rtol of itself, and
    // that error within rtol of the problem's scale (see exact_zero).
    bool zero_candidate() const {
        return exact_zero(best_.value, best_.error) && !meets_rtol(best_.value, best_.error);
    }

    // The jump that the checks see at order n, as the result takes it: an
    // exact zero, whose walk may have stopped at steps too large for f,
    // takes the strict rule on the three levels it completed, or a gap that
    // grows; a gap within a hundred times the central estimate's own error
    // is noise of f's values (x^4 + 3x^2 - 10x cancels within).
    double jump_at_order_n() const {
        const double strict = zero_candidate() ? one_sided_jump(n_, stencil_.center, noise_) : 0.0;
        const double gap = !zero_candidate() ? one_sided_gap(0.7, 1.0) : strict > 0.0 ? strict : one_sided_gap(1.5, noise_);
        return gap > 100.0 * best_.error ? gap : 0.0;
    }

    bool meets_rtol(double value, double error) const { return error <= options_.rtol * std::fabs(value); }

    // A value within its error of 0, that error below rtol times the
    // problem's own scale (f's size over the first step's widest offset to
    // the n-th power): an exact zero (sin' at pi/2), which a tolerance
    // relative to the value itself could never meet.
    bool exact_zero(double value, double error) const {
        return std::fabs(value) <= error && error <= options_.rtol * scale_;
    }

    Estimate result(Stop stop) const {
        Estimate estimate{best_.value, best_.error, evaluations_, Shortfall::none};
        if (std::isinf(best_.error)) {
            estimate.value = last_basic_;
            estimate.shortfall = stop == Stop::budget ? Shortfall::budget
                                 : saw_unresolved_   ? Shortfall::resolution
                                 : saw_non_finite_   ? Shortfall::not_a_number
                                                     : Shortfall::divergence;
            return estimate;
        }
        // A gap within a hundred times the central estimate's own error is
        // noise of f's values (x^4 + 3x^2 - 10x cancels within), not a jump.
        const double gap = jump_at_order_n();
        estimate.error = std::max(estimate.error, 0.5 * gap);
        if ((meets_rtol(best_.value, best_.error) || zero_candidate()) && lower_order_jumps()) {
            estimate.error = inf;
            estimate.shortfall = Shortfall::divergence;
            return estimate;
        }
        if (stop == Stop::steps) {
            // Extrapolation that never reached the noise floor has not converged
            // and its spreads understate the error: it is at least as far off
            // as the finest quotient's distance from it.
            estimate.error = std::max(estimate.error, std::fabs(best_.value - last_basic_));
        }
        if (meets_rtol(estimate.value, estimate.error) || (exact_zero(estimate.value, estimate.error) && gap == 0.0)) {
            return estimate;
        }
        if (stop == Stop::budget) {
            estimate.shortfall = Shortfall::budget;
        } else if (stop == Stop::steps || gap > 0.0 || estimate.error > std::fabs(estimate.value)) {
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
    // A quotient underflowed with its rounding, or a first step's points
    // rounded together.
    bool saw_unresolved_ = false;
    double last_basic_ = nan;
    Best best_;
    Best before_;  // the best of earlier sequences
    double scale_ = 0.0;  // max |f| at a first step over its widest offset^n, the largest of the sequences
    double noise_ = 1.0;       // f's noise that the last sequence's table shows, in units of its rounding
    double resolution_ = 0.0;  // half the spacing of quantised values of f, else 0
    int top_ = 0;              // the current sequence's first step exponent
    std::size_t values_checked_ = 0;  // level values quantum() has looked at
    bool fine_value_seen_ = false;    // one of them was fine in both forms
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
    Estimate estimate = Sequence(f, x, n, stencil, options).run();
    if (!stencil.chebyshev || estimate.converged() || !(std::fabs(estimate.value) <= estimate.error) ||
        estimate.evaluations >= options.max_evaluations) {
        return estimate;
    }
    // Within its error of 0 and short of rtol: the extra points' weights
    // carry some 10^4 times the rounding of n + 1 points', too much to tell an
    // exact zero (x^3 at order 6) within the problem's scale. The n + 1
    // points are asked whether it is one.
    Options rest = options;
    rest.max_evaluations -= estimate.evaluations;
    Estimate zero = Sequence(f, x, n, Stencil(n, direction, 0), rest).run();
    zero.evaluations += estimate.evaluations;
    if (zero.converged()) {
        return zero;
    }
    estimate.evaluations = zero.evaluations;
    return estimate;
}

Estimate derivative(const ComplexBatchFunction& f, double x, int n, const Options& options) {
    check_arguments(x, n, options);
    if (n == 0) {
        const std::complex<double> point(x, 0.0);
        std::complex<double> value;
        f(&point, &value, 1);
        const bool finite = std::isfinite(value.real());
        return {value.real(), finite ? 0.0 : inf, 1, finite ? Shortfall::none : Shortfall::not_a_number};
    }
    const PreciseSeries::AnalyticCoefficient c = PreciseSeries::analytic_coefficient(f, x, n, options.max_evaluations);
    double factorial = 1.0;
    for (int k = 2; k <= n; ++k) {
        factorial *= k;
    }
    Estimate estimate{factorial * c.value, factorial * c.error, c.evaluations, c.shortfall};
    if (estimate.shortfall == Shortfall::none && !c.meets(options.rtol)) {
        // A circle at the rounding level that still misses rtol: rounding; none
        // there, a singularity at x or too close to it.
        estimate.shortfall = c.at_rounding ? Shortfall::roundoff : Shortfall::divergence;
    }
    return estimate;
}

}  // namespace orvane::PreciseDifferentiation
