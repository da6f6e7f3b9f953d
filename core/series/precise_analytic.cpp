#include "series/precise_analytic.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <deque>

#include "errors.hpp"
#include "numerics/constants.hpp"
#include "numerics/fft.hpp"
#include "series/precise_stages.hpp"

namespace orvane::PreciseSeries {

namespace {

using numerics::eps;
using numerics::inf;
using numerics::nan;
using numerics::pi;

// The fewest points on a circle, and the most as a multiple of the fewest:
// a pole at distance R needs (r / R)^N below eps, N = 256 for r = 0.87 R.
constexpr std::size_t fewest_points = 32;
constexpr std::size_t most_points = 256;
// The top quarter at this multiple of the rounding level counts as noise.
constexpr double noise_multiple = 8.0;
// A move of the radius must cut the error by this factor to go on, so that
// a search whose error only creeps down (a polynomial's, which falls as r
// shrinks) ends; and the moves of one search are capped.
constexpr double worthwhile = 1.25;
constexpr int max_moves = 40;
// The imaginary part, in units of eps |f|, that f may show on the real line.
constexpr double real_line_rounding = 64.0;
// Coefficients computed for the radius of convergence, whatever n is.
constexpr int radius_terms = 24;

struct Circle {
    double radius = 0.0;
    std::vector<double> b;  // c_k r^k, k < N
    double error = inf;     // absolute error of each b_k; inf where f is not finite
    double largest = 0.0;   // max |f| on the circle
    bool at_rounding = false;

    // log of c_k's error, so that r^k neither overflows nor underflows.
    double log_error(int k) const { return std::log(error) - k * std::log(radius); }
    double coefficient(int k) const { return b[static_cast<std::size_t>(k)] * std::pow(radius, -k); }
    double coefficient_error(int k) const { return std::exp(log_error(k)); }
};

std::size_t power_of_two_at_least(std::size_t count) {
    std::size_t size = 1;
    while (size < count) {
        size *= 2;
    }
    return size;
}

// The circles evaluated so far, each once.
class Circles {
public:
    Circles(const ComplexBatchFunction& f, double a, int count, std::int64_t max_evaluations)
        : f_(f),
          a_(a),
          fewest_(std::max(fewest_points, power_of_two_at_least(2 * static_cast<std::size_t>(count)))),
          most_(std::max(most_points, 4 * fewest_)),
          max_(max_evaluations) {}

    // The circle of radius r, or nullptr when the budget does not reach it.
    const Circle* at(double r) {
        for (const Circle& c : circles_) {
            if (c.radius == r) {
                return &c;
            }
        }
        std::vector<std::complex<double>> upper;  // f at angles 2 pi j / N, j = 0 .. N / 2
        Circle circle;
        circle.radius = r;
        for (std::size_t size = fewest_; size <= most_; size *= 2) {
            if (!extend(upper, r, size)) {
                break;
            }
            if (!transform(circle, upper, size) || circle.at_rounding) {
                break;
            }
        }
        if (circle.b.empty()) {
            return nullptr;
        }
        circles_.push_back(std::move(circle));
        return &circles_.back();
    }

    const std::deque<Circle>& all() const { return circles_; }
    std::int64_t used() const { return used_; }
    bool out_of_budget() const { return out_of_budget_; }
    bool any_at_rounding() const {
        return std::any_of(circles_.begin(), circles_.end(), [](const Circle& c) { return c.at_rounding; });
    }

    // No circle served, and some for f's values on the real line not being
    // real: f is not real there.
    void refuse_if_not_real() const {
        if (non_real_ && !best_circle_exists()) {
            throw InvalidArgument("analytic=True needs f real on the real line, but its values there have "
                                  "imaginary parts");
        }
    }

private:
    // The values for `size` points from those for half as many; false when
    // the budget would be exceeded.
    bool extend(std::vector<std::complex<double>>& upper, double r, std::size_t size) {
        const std::size_t half = size / 2;
        std::vector<std::size_t> needed;
        for (std::size_t j = 0; j <= half; ++j) {
            if (upper.empty() || j % 2 == 1) {
                needed.push_back(j);
            }
        }
        if (used_ + static_cast<std::int64_t>(needed.size()) > max_) {
            out_of_budget_ = true;
            return false;
        }
        std::vector<std::complex<double>> points;
        for (const std::size_t j : needed) {
            points.push_back(a_ + r * unit(j, size));
        }
        std::vector<std::complex<double>> values(points.size());
        f_(points.data(), values.data(), points.size());
        used_ += static_cast<std::int64_t>(points.size());
        std::vector<std::complex<double>> merged(half + 1);
        for (std::size_t j = 0, i = 0; j <= half; ++j) {
            merged[j] = upper.empty() || j % 2 == 1 ? values[i++] : upper[j / 2];
        }
        upper = std::move(merged);
        return true;
    }

    // exp(2 pi i j / size) for j <= size / 2, symmetric about the imaginary
    // axis exactly and real at both ends, so that the points on the real line
    // are real.
    static std::complex<double> unit(std::size_t j, std::size_t size) {
        const std::size_t half = size / 2;
        const std::size_t m = std::min(j, half - j);
        if (4 * m == size) {
            return {0.0, 1.0};
        }
        const double angle = 2.0 * pi * static_cast<double>(m) / static_cast<double>(size);
        const double c = m == 0 ? 1.0 : std::cos(angle);
        const double s = m == 0 ? 0.0 : std::sin(angle);
        return {j == m ? c : -c, s};
    }

    // The circle's coefficients from the values on its upper half; false
    // where f is not finite.
    bool transform(Circle& circle, const std::vector<std::complex<double>>& upper, std::size_t size) {
        std::vector<std::complex<double>> values(size);
        double largest = 0.0;
        for (std::size_t j = 0; j < upper.size(); ++j) {
            if (!std::isfinite(upper[j].real()) || !std::isfinite(upper[j].imag())) {
                circle.b.assign(size, nan);
                circle.error = inf;
                return false;
            }
            largest = std::max(largest, std::abs(upper[j]));
            values[j] = upper[j];
            if (j > 0 && j < size / 2) {
                values[size - j] = std::conj(upper[j]);
            }
        }
        // f is real on the real line: an imaginary part there beyond rounding
        // means f(conj z) = conj f(z) fails on this circle (a branch cut
        // crosses it, as log(1 + z)'s does beyond -1), and the upper half says
        // nothing of the lower.
        for (const std::size_t j : {std::size_t{0}, size / 2}) {
            if (std::abs(values[j].imag()) > real_line_rounding * eps * std::abs(values[j])) {
                non_real_ = true;
                circle.error = inf;
                return false;
            }
            values[j].imag(0.0);
        }
        numerics::fft(values);
        circle.b.resize(size);
        double top = 0.0;
        for (std::size_t k = 0; k < size; ++k) {
            circle.b[k] = values[k].real() / static_cast<double>(size);
            if (4 * k >= 3 * size) {
                top = std::max(top, std::abs(circle.b[k]));
            }
        }
        if (!std::isfinite(top)) {
            circle.error = inf;
            return false;
        }
        // The points a + r e^(i theta) are rounded to about eps |a| as well.
        const double rounding = eps * largest * (1.0 + std::abs(a_) / circle.radius);
        circle.largest = largest;
        circle.at_rounding = top <= noise_multiple * rounding;
        circle.error = 2.0 * std::max(top, eps * largest);
        return true;
    }

    const ComplexBatchFunction& f_;
    double a_;
    std::size_t fewest_;
    std::size_t most_;
    std::int64_t max_;
    std::int64_t used_ = 0;
    bool best_circle_exists() const {
        return std::any_of(circles_.begin(), circles_.end(), [](const Circle& c) { return std::isfinite(c.error); });
    }

    bool out_of_budget_ = false;
    bool non_real_ = false;  // a circle was left for f's imaginary parts on the real line
    std::deque<Circle> circles_;  // a deque keeps the pointers handed out valid
};

// How well a circle serves c_k: one whose coefficients reached the rounding
// level beats one that did not, whatever their errors, since the error of an
// unsettled circle (a branch cut inside) can shrink as the circle grows.
struct Score {
    bool at_rounding = false;
    double log_error = inf;

    Score(const Circle* circle, int k) {
        if (circle != nullptr && std::isfinite(circle->error)) {
            at_rounding = circle->at_rounding;
            log_error = circle->log_error(k);
        }
    }

    bool finite() const { return std::isfinite(log_error); }

    // Better than `other` by more than `margin` in the log of the error.
    bool beats(const Score& other, double margin = 0.0) const {
        if (at_rounding != other.at_rounding) {
            return at_rounding;
        }
        return log_error < other.log_error - margin;
    }
};

// The radius whose circle gives c_k the least error, searched from `start`
// (Bornemann's minimisation of the error over r, by octaves then quarter
// octaves), after halving the start until f is finite and its coefficients
// settle on it; 0 when no circle gave f finite.
double search(Circles& circles, int k, double start) {
    double best = start;
    Score least(circles.at(best), k);
    double r = start;
    for (int halvings = 0; !least.at_rounding && halvings < max_moves && !circles.out_of_budget(); ++halvings) {
        r *= 0.5;
        const Score trial(circles.at(r), k);
        if (trial.beats(least) || !least.finite()) {
            best = r;
            least = trial;
        }
    }
    if (!least.finite()) {
        return 0.0;
    }
    const double margin = std::log(worthwhile);
    for (const double factor : {2.0, 0.5}) {
        int moves = 0;
        for (; moves < max_moves; ++moves) {
            const Score trial(circles.at(best * factor), k);
            if (!trial.beats(least, margin)) {
                break;
            }
            best *= factor;
            least = trial;
        }
        if (moves > 0) {
            break;
        }
    }
    for (const double factor : {std::sqrt(2.0), std::pow(2.0, 0.25)}) {
        const double centre = best;
        for (const double r : {centre * factor, centre / factor}) {
            const Score trial(circles.at(r), k);
            if (trial.beats(least)) {
                best = r;
                least = trial;
            }
        }
    }
    return best;
}

// The finite circle that gives c_k the least error, or nullptr.
const Circle* best_circle(const Circles& circles, int k) {
    const Circle* chosen = nullptr;
    for (const Circle& c : circles.all()) {
        if (std::isfinite(c.error) && (chosen == nullptr || Score(&c, k).beats(Score(chosen, k)))) {
            chosen = &c;
        }
    }
    return chosen;
}

double first_radius(double a) { return 0.5 * std::max(1.0, std::abs(a)); }

// The circle that sets the problem's scale: the first, or the widest finite one.
const Circle* reference(const Circles& circles, double a) {
    const Circle* chosen = nullptr;
    for (const Circle& c : circles.all()) {
        if (std::isfinite(c.error) && (c.radius == first_radius(a) || chosen == nullptr ||
                                       (chosen->radius != first_radius(a) && c.radius > chosen->radius))) {
            chosen = &c;
        }
    }
    return chosen;
}

// An estimate of c_k from the circle that gives it the least error, whose
// error is infinite when no circle reached the rounding level.
AnalyticCoefficient estimate(const Circles& circles, double a, int k) {
    AnalyticCoefficient c;
    const Circle* chosen = best_circle(circles, k);
    if (chosen == nullptr) {
        c.value = nan;
        c.error = inf;
        return c;
    }
    const Circle* scale = reference(circles, a);
    c.value = chosen->coefficient(k);
    c.error = chosen->at_rounding || circles.any_at_rounding() ? chosen->coefficient_error(k) : inf;
    c.at_rounding = chosen->at_rounding;
    c.scale = scale->largest * std::pow(scale->radius, -k);
    return c;
}

}  // namespace

AnalyticCoefficient analytic_coefficient(const ComplexBatchFunction& f, double a, int k,
                                         std::int64_t max_evaluations) {
    Circles circles(f, a, k + 1, max_evaluations);
    search(circles, k, first_radius(a));
    if (best_circle(circles, k) == nullptr) {
        circles.refuse_if_not_real();
    }
    AnalyticCoefficient result = estimate(circles, a, k);
    result.evaluations = circles.used();
    if (std::isnan(result.value)) {
        result.shortfall = circles.out_of_budget() ? Shortfall::budget : Shortfall::not_a_number;
    }
    return result;
}

Taylor analytic_taylor(const ComplexBatchFunction& f, double a, int n, const Options& options) {
    const int count = std::max(n, radius_terms);
    Circles circles(f, a, count, options.max_evaluations);
    // The high coefficients want wide circles, the low ones narrow: a search
    // for a few orders from the top down, each starting where the last ended.
    double start = first_radius(a);
    for (const int k : {count - 1, (count - 1) / 2, (count - 1) / 4, 1, 0}) {
        const double found = search(circles, k, start);
        if (found > 0.0) {
            start = found;
        }
    }
    Taylor result;
    result.evaluations = circles.used();
    detail::Coefficients all;
    bool all_met = true;
    for (int k = 0; k < count; ++k) {
        const AnalyticCoefficient c = estimate(circles, a, k);
        all.values.push_back(c.value);
        all.errors.push_back(c.error);
        all.scales.push_back(c.scale);
        if (k < n && !std::isnan(c.value)) {
            all_met = all_met && c.meets(options.rtol);
        }
    }
    if (best_circle(circles, 0) == nullptr) {
        circles.refuse_if_not_real();
        result.coefficients.assign(static_cast<std::size_t>(n), nan);
        result.errors.assign(static_cast<std::size_t>(n), inf);
        result.radius = nan;
        result.shortfall = circles.out_of_budget() ? Shortfall::budget : Shortfall::not_a_number;
        return result;
    }
    result.radius = detail::radius_of_convergence(all);
    if (!all_met) {
        result.shortfall = circles.out_of_budget() ? Shortfall::budget : Shortfall::roundoff;
    }
    all.values.resize(static_cast<std::size_t>(n));
    all.errors.resize(static_cast<std::size_t>(n));
    result.coefficients = std::move(all.values);
    result.errors = std::move(all.errors);
    return result;
}

}  // namespace orvane::PreciseSeries
