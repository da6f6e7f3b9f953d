#include "limits/fixed.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "errors.hpp"

namespace orvane::Limits {

namespace {

// Points per side of a limit at x: the last step is 0.1 * 2^-29, about 2e-10.
constexpr int point_steps = 30;

// Samples towards infinity: 10^1 to 10^20, all exact doubles.
constexpr int infinity_samples = 20;

constexpr LimitResult no_limit() {
    return {std::numeric_limits<double>::quiet_NaN(), false, false, 0.0};
}

// |v| with 1 as its floor, so that relative gaps near zero become absolute.
// A NaN passes through.
double at_least_one(double v) {
    const double magnitude = std::abs(v);
    return magnitude < 1.0 ? 1.0 : magnitude;
}

// Every magnitude more than 10% above the one before it, over the whole
// stored sequence: a blow-up must have been climbing all along.
bool grows_steadily(const double* v, std::size_t n) {
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (!(std::abs(v[k + 1]) > 1.1 * std::abs(v[k]))) {
            return false;
        }
    }
    return true;
}

// A walk that ended without settling still reports a limit once three values
// are stored; the confidence falls with the size of the last step.
LimitResult finish(const double* v, std::size_t n, double tol) {
    if (n < 3) {
        return no_limit();
    }
    const double estimate = aitken_estimate(v, n);
    const double last_step = std::abs(v[n - 1] - v[n - 2]);
    const double q = tol / (last_step / at_least_one(estimate) + tol);
    // A NaN q (NaN tol, or an infinite step over an infinite estimate)
    // counts as full confidence.
    const double confidence = q < 1.0 ? q : 1.0;
    return {estimate, true, std::isfinite(estimate), confidence};
}

// The mean of two sides; halves first where two finite values would
// overflow their sum.
double mean(double l, double r) {
    const double sum = l + r;
    if (std::isinf(sum) && std::isfinite(l) && std::isfinite(r)) {
        return l * 0.5 + r * 0.5;
    }
    return sum * 0.5;
}

// Infinities have no relative gap (it is NaN): they agree only with the
// same infinity, never with the opposite one or with a finite side.
bool agree(const LimitResult& l, const LimitResult& r, double tol) {
    if (std::isinf(l.value) || std::isinf(r.value)) {
        return l.value == r.value;
    }
    if (!std::isfinite(l.value) || !std::isfinite(r.value)) {
        return false;
    }
    const double scale = at_least_one(std::max(std::abs(l.value), std::abs(r.value)));
    const double rel = std::abs(l.value - r.value) / scale;
    // Negated so that a NaN tol agrees.
    return !(rel > 1000.0 * tol);
}

}  // namespace

Direction parse_lenient_direction(std::string_view text) {
    if (text == "-" || text == "left" || text == "Left") {
        return Direction::Left;
    }
    if (text == "+" || text == "right" || text == "Right") {
        return Direction::Right;
    }
    return Direction::Both;
}

bool parse_infinity_direction(std::string_view text) {
    return !(text == "-" || text == "-inf" || text == "negative");
}

LimitResult limit(const RealFunction& f, double x, Direction direction, double tol) {
    if (direction == Direction::Left) {
        return one_sided_limit(f, x, -1, tol);
    }
    if (direction == Direction::Right) {
        return one_sided_limit(f, x, +1, tol);
    }
    const LimitResult left = one_sided_limit(f, x, -1, tol);
    const LimitResult right = one_sided_limit(f, x, +1, tol);
    if (!left.exists || !right.exists || !agree(left, right, tol)) {
        return no_limit();
    }
    return {mean(left.value, right.value), true, left.is_finite && right.is_finite,
            std::min(left.confidence, right.confidence)};
}

double limit_value(const RealFunction& f, double x, Direction direction, double tol) {
    const LimitResult r = limit(f, x, direction, tol);
    if (!r.exists) {
        throw RuntimeError("Limit does not exist");
    }
    return r.value;
}

LimitResult one_sided_limit(const RealFunction& f, double x, int side, double tol) {
    std::array<double, point_steps> v{};
    std::size_t n = 0;
    for (int i = 0; i < point_steps; ++i) {
        const double h = std::ldexp(0.1, -i);
        const double y = f(x + side * h);
        if (std::isnan(y)) {
            if (n == 0 && i + 1 < point_steps) {
                continue;
            }
            break;
        }
        if (std::isinf(y) && n >= 3 && grows_steadily(v.data(), n)) {
            return {y, true, false, 0.8};
        }
        v[n] = y;
        ++n;
        if (n >= 5) {
            const double d = std::abs(v[n - 1] - v[n - 2]);
            const double d_previous = std::abs(v[n - 2] - v[n - 3]);
            // Strictly smaller than the step before: values that stay
            // exactly equal never stop the walk early.
            if (d < at_least_one(v[n - 1]) * tol && d < d_previous) {
                return {aitken_estimate(v.data(), n), true, true, 1.0};
            }
        }
    }
    return finish(v.data(), n, tol);
}

double aitken_estimate(const double* values, std::size_t count) {
    const double a = values[count - 3];
    const double b = values[count - 2];
    const double c = values[count - 1];
    const double den = a + (c - 2.0 * b);
    if (std::abs(den) < 1e-15) {
        return c;
    }
    const double step = c - b;
    double squared_over_den = step * step / den;
    // Values near the top of the double range: the square overflows where
    // the step itself and the correction need not.
    if (std::isinf(step * step) && std::isfinite(step)) {
        squared_over_den = step * (step / den);
    }
    const double extrapolated = c - squared_over_den;
    // Three equal infinities make den inf - inf: keep the infinity. Finite
    // values whose extrapolation still overflows keep the last of them, the
    // walk's own best estimate, so that no finite walk reports an infinity.
    const bool finite_values = std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
    if ((std::isnan(extrapolated) && !std::isnan(c)) ||
        (!std::isfinite(extrapolated) && finite_values)) {
        return c;
    }
    return extrapolated;
}

LimitResult limit_inf(const RealFunction& f, bool positive, double tol) {
    std::array<double, infinity_samples> v{};
    std::size_t n = 0;
    double power = 1.0;
    for (int i = 1; i <= infinity_samples; ++i) {
        power = power * 10.0;
        const double y = f(positive ? power : -power);
        if (!std::isnan(y)) {
            v[n] = y;
            ++n;
        }
    }
    if (n < 5) {
        return no_limit();
    }
    const double last = v[n - 1];
    if (std::isfinite(last)) {
        // A NaN ratio is not above tol and leaves the confidence alone.
        double confidence = 1.0;
        if (std::abs(v[n - 2] - v[n - 3]) / at_least_one(v[n - 3]) > tol) {
            confidence = 0.8;
        }
        if (std::abs(last - v[n - 2]) / at_least_one(v[n - 2]) > tol) {
            confidence = confidence * 0.8;
        }
        return {aitken_estimate(v.data(), n), true, true, confidence};
    }
    bool increasing = true;
    bool decreasing = true;
    for (std::size_t k = 1; k < n; ++k) {
        increasing = increasing && v[k] > v[k - 1];
        decreasing = decreasing && v[k] < v[k - 1];
    }
    if (increasing) {
        return {std::numeric_limits<double>::infinity(), true, false, 0.9};
    }
    if (decreasing) {
        return {-std::numeric_limits<double>::infinity(), true, false, 0.9};
    }
    return no_limit();
}

}  // namespace orvane::Limits
