#include "precise_series/precise_series.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "errors.hpp"

namespace orvane::PreciseSeries {

namespace {

constexpr double eps = std::numeric_limits<double>::epsilon();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double pi = 3.141592653589793238462643383279502884;

constexpr int first_degree = 16;
constexpr int last_degree = 128;
// Widening stops once the interpolant needs this many coefficients: wider
// intervals only cost evaluations and amplify the noise of the low terms.
constexpr int wide_enough = 60;
constexpr double narrowing = 0.6;
constexpr int narrower_intervals = 3;
// Halvings of the first interval before giving up on f being finite, and
// doublings before taking f for a polynomial.
constexpr int max_halvings = 60;
constexpr int max_doublings = 16;
// Coefficients computed for the radius fit, whatever n is.
constexpr int radius_terms = 24;

class Sampler {
public:
    Sampler(const BatchFunction& f, std::int64_t max_evaluations) : f_(f), max_(max_evaluations) {}

    bool afford(std::size_t count) const { return used_ + static_cast<std::int64_t>(count) <= max_; }

    void operator()(const std::vector<double>& points, std::vector<double>& values) {
        values.resize(points.size());
        f_(points.data(), values.data(), points.size());
        used_ += static_cast<std::int64_t>(points.size());
    }

    std::int64_t used() const { return used_; }

private:
    const BatchFunction& f_;
    std::int64_t max_;
    std::int64_t used_ = 0;
};

enum class Outcome { converged, slow, not_a_number, budget };

// f on [a - r, a + r] as a Chebyshev series sum b_j T_j((x - a) / r).
struct Interpolant {
    Outcome outcome = Outcome::not_a_number;
    double radius = 0.0;
    std::vector<double> chebyshev;
    double scale = 0.0;  // the largest |f| at the nodes
    int kept = 0;        // b_j beyond this index lie at the noise level
    double noise = 0.0;  // that level
};

// The Chebyshev point j of degree N, cos(pi j / N), written as a sine so
// that the points are symmetric about 0 exactly and nest: point j of
// degree N is point 2j of degree 2N.
double chebyshev_point(int j, int degree) {
    return std::sin(pi * (static_cast<double>(degree - 2 * j) / static_cast<double>(2 * degree)));
}

// b_k = (2 / N) sum'' v_j cos(pi j k / N), the first and last halved.
std::vector<double> chebyshev_coefficients(const std::vector<double>& values) {
    const int degree = static_cast<int>(values.size()) - 1;
    const auto period = static_cast<std::size_t>(2 * degree);
    std::vector<double> cosines(period);
    for (std::size_t m = 0; m < period; ++m) {
        cosines[m] = std::cos(pi * static_cast<double>(m) / static_cast<double>(degree));
    }
    std::vector<double> b(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        double sum = 0.0;
        for (std::size_t j = 0; j < values.size(); ++j) {
            const double weight = (j == 0 || j + 1 == values.size()) ? 0.5 : 1.0;
            sum += weight * values[j] * cosines[(j * k) % period];
        }
        b[k] = 2.0 * sum / static_cast<double>(degree);
    }
    b.front() *= 0.5;
    b.back() *= 0.5;
    return b;
}

// Doubles the degree from first_degree until the coefficients reach the
// noise of f's values, reusing the values at the points of lower degrees.
// Gives up on a NaN or infinite value (f's domain ends inside the
// interval), at degree_cap, or where the budget would be exceeded.
Interpolant interpolate(Sampler& sample, double a, double r, int degree_cap) {
    Interpolant p;
    p.radius = r;
    std::vector<double> values;
    for (int degree = first_degree;; degree *= 2) {
        std::vector<double> points;
        for (int j = 0; j <= degree; ++j) {
            if (values.empty() || j % 2 == 1) {
                points.push_back(a + r * chebyshev_point(j, degree));
            }
        }
        if (!std::all_of(points.begin(), points.end(), [](double x) { return std::isfinite(x); })) {
            p.outcome = Outcome::not_a_number;
            return p;
        }
        if (!sample.afford(points.size())) {
            p.outcome = Outcome::budget;
            return p;
        }
        std::vector<double> fresh;
        sample(points, fresh);
        if (!std::all_of(fresh.begin(), fresh.end(), [](double y) { return std::isfinite(y); })) {
            p.outcome = Outcome::not_a_number;
            return p;
        }
        if (values.empty()) {
            values = fresh;
        } else {
            std::vector<double> merged(static_cast<std::size_t>(degree) + 1);
            for (std::size_t j = 0; j < merged.size(); ++j) {
                merged[j] = j % 2 == 0 ? values[j / 2] : fresh[j / 2];
            }
            values = std::move(merged);
        }

        p.chebyshev = chebyshev_coefficients(values);
        p.scale = 0.0;
        for (const double v : values) {
            p.scale = std::max(p.scale, std::abs(v));
        }
        // The rounding of N + 1 values of size `scale` summed into each b_k.
        const double rounding = 4.0 * std::sqrt(static_cast<double>(degree)) * eps * p.scale;
        p.kept = 0;
        for (int j = degree; j >= 0; --j) {
            if (std::abs(p.chebyshev[static_cast<std::size_t>(j)]) > rounding) {
                p.kept = j;
                break;
            }
        }
        p.noise = rounding;
        for (int j = p.kept + 1; j <= degree; ++j) {
            p.noise = std::max(p.noise, std::abs(p.chebyshev[static_cast<std::size_t>(j)]));
        }
        if (p.kept * 5 <= degree * 4) {
            p.outcome = Outcome::converged;
            return p;
        }
        if (degree >= degree_cap) {
            p.outcome = Outcome::slow;
            return p;
        }
    }
}

struct Coefficients {
    std::vector<double> values;
    std::vector<double> errors;
    std::vector<double> scales;  // |f|'s size on the interval over r^k
};

// The monomial coefficients about a of an interpolant, terms 0 .. count - 1:
// c_k = sum_j b_j t_jk / r^k, t_jk being the coefficient of x^k in T_j.
Coefficients monomial(const Interpolant& p, int count) {
    const auto terms = static_cast<std::size_t>(count);
    const int rows = std::max(p.kept, count - 1);
    std::vector<double> sum(terms, 0.0);
    std::vector<double> amplification(terms, 0.0);
    std::vector<double> magnitude(terms, 0.0);
    std::vector<double> previous(terms, 0.0);
    std::vector<double> current(terms, 0.0);
    current[0] = 1.0;
    for (int j = 0; j <= rows; ++j) {
        if (j == 1) {
            previous = current;
            std::fill(current.begin(), current.end(), 0.0);
            if (terms > 1) {
                current[1] = 1.0;
            }
        } else if (j > 1) {
            // T_j = 2 x T_{j-1} - T_{j-2}.
            std::vector<double> next(terms, 0.0);
            for (std::size_t k = 0; k < terms; ++k) {
                next[k] = (k > 0 ? 2.0 * current[k - 1] : 0.0) - previous[k];
            }
            previous = std::move(current);
            current = std::move(next);
        }
        const double b = j <= p.kept ? p.chebyshev[static_cast<std::size_t>(j)] : 0.0;
        for (std::size_t k = 0; k < terms; ++k) {
            const double t = current[k];
            sum[k] += b * t;
            magnitude[k] += std::abs(b * t);
            if (j <= std::max(p.kept, static_cast<int>(k))) {
                amplification[k] += std::abs(t);
            }
        }
    }
    Coefficients c;
    double power = 1.0;
    for (std::size_t k = 0; k < terms; ++k) {
        // Twice the noise: the plateau is a sample of it, not its bound.
        const double error = 2.0 * p.noise * amplification[k] + 4.0 * eps * magnitude[k];
        c.values.push_back(sum[k] / power);
        c.errors.push_back(power > 0.0 ? error / power : inf);
        c.scales.push_back(p.scale / power);
        power *= p.radius;
    }
    return c;
}

// Straight line y = intercept + slope x through points by least squares.
struct Line {
    double intercept;
    double slope;
};

Line fit_line(const std::vector<double>& x, const std::vector<double>& y) {
    const auto n = static_cast<double>(x.size());
    double mx = 0.0;
    double my = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        mx += x[i] / n;
        my += y[i] / n;
    }
    double sxx = 0.0;
    double sxy = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    const double slope = sxx > 0.0 ? sxy / sxx : 0.0;
    return {my - slope * mx, slope};
}

// The local radii 1 / y_k^(1/power) growing at least like k^0.4 mark
// coefficients falling faster than geometrically.
constexpr double entire_growth = 0.4;
// Coefficients accurate enough for the ratios.
constexpr double fit_accuracy = 1e-3;
constexpr std::size_t fit_window = 8;

double radius_of_convergence(const Coefficients& c) {
    const int count = static_cast<int>(c.values.size());
    const auto at = [&c](int k) { return c.values[static_cast<std::size_t>(k)]; };
    const auto usable = [&](int k) {
        const double e = c.errors[static_cast<std::size_t>(k)];
        return k >= 0 && k < count && std::isfinite(at(k)) && std::abs(at(k)) * fit_accuracy > e;
    };
    const auto zero = [&](int k) { return std::abs(at(k)) <= 3.0 * c.errors[static_cast<std::size_t>(k)]; };

    std::vector<int> ks;
    for (int k = 1; k < count; ++k) {
        if (usable(k)) {
            ks.push_back(k);
        }
    }
    if (ks.size() < 4) {
        // A polynomial has nothing but zeros past its degree.
        for (int k = 1; k < count; ++k) {
            if (!usable(k) && !zero(k)) {
                return nan;
            }
        }
        return inf;
    }
    // Even and odd functions have every other coefficient zero: ratios two apart.
    int step = 2;
    for (int k = 1; k < count; ++k) {
        if ((k - ks.front()) % 2 != 0 && !zero(k)) {
            step = 1;
        }
    }
    std::vector<double> u;
    std::vector<double> y;
    bool positive = true;
    bool negative = true;
    for (const int k : ks) {
        if (usable(k - step)) {
            const double q = at(k) / at(k - step);
            positive = positive && q > 0.0;
            negative = negative && q < 0.0;
            u.push_back(1.0 / k);
            y.push_back(std::abs(q));
        }
    }
    double power = step;
    if (!(positive || negative) || u.size() < 3) {
        // Mercer and Roberts: B_k^2 = (c_{k+1} c_{k-1} - c_k^2) / (c_k c_{k-2} - c_{k-1}^2).
        u.clear();
        y.clear();
        for (int k = 3; k + 1 < count; ++k) {
            if (usable(k - 2) && usable(k - 1) && usable(k) && usable(k + 1)) {
                const double b2 =
                    (at(k + 1) * at(k - 1) - at(k) * at(k)) / (at(k) * at(k - 2) - at(k - 1) * at(k - 1));
                if (std::isfinite(b2)) {
                    u.push_back(1.0 / k);
                    y.push_back(std::sqrt(std::abs(b2)));
                }
            }
        }
        power = 1.0;
        if (u.size() < 3) {
            return nan;
        }
    }
    if (u.size() > fit_window) {
        u.erase(u.begin(), u.end() - static_cast<std::ptrdiff_t>(fit_window));
        y.erase(y.begin(), y.end() - static_cast<std::ptrdiff_t>(fit_window));
    }
    std::vector<double> log_k;
    std::vector<double> log_radius;
    for (std::size_t i = 0; i < u.size(); ++i) {
        log_k.push_back(-std::log(u[i]));
        log_radius.push_back(-std::log(y[i]) / power);
    }
    const Line line = fit_line(u, y);
    if (line.intercept <= 0.0 || fit_line(log_k, log_radius).slope > entire_growth) {
        return inf;
    }
    return std::pow(line.intercept, -1.0 / power);
}

// Meets the tolerance: relative to the coefficient or, for one as small as
// its error, to the geometric mean of its neighbours, or failing that to
// f's size on its interval.
bool meets(const Coefficients& c, std::size_t k, double rtol) {
    const double e = c.errors[k];
    const double below = k > 0 ? std::abs(c.values[k - 1]) : 0.0;
    const double above = k + 1 < c.values.size() ? std::abs(c.values[k + 1]) : 0.0;
    double size = std::max(std::abs(c.values[k]), std::sqrt(below * above));
    if (size <= e) {
        size = c.scales[k];
    }
    return e <= rtol * size;
}

void check_arguments(double a, int n, const Options& options) {
    if (!std::isfinite(a)) {
        throw InvalidArgument("a must be finite");
    }
    if (n < 1 || n > max_terms) {
        throw InvalidArgument("n must be between 1 and " + std::to_string(max_terms));
    }
    if (!(options.rtol > 0.0) || !std::isfinite(options.rtol)) {
        throw InvalidArgument("rtol must be positive and finite");
    }
    if (options.max_evaluations < first_degree + 1) {
        throw InvalidArgument("max_evaluations must be at least " + std::to_string(first_degree + 1));
    }
}

}  // namespace

Taylor taylor(const BatchFunction& f, double a, int n, const Options& options) {
    check_arguments(a, n, options);
    Sampler sample(f, options.max_evaluations);
    const int count = std::max(n + 1, radius_terms);
    std::vector<Interpolant> found;
    bool budget = false;
    const auto attempt = [&](double r) {
        Interpolant p = interpolate(sample, a, r, last_degree);
        budget = budget || p.outcome == Outcome::budget;
        const bool converged = p.outcome == Outcome::converged;
        if (converged || p.outcome == Outcome::slow) {
            found.push_back(std::move(p));
        }
        return converged;
    };

    // The widest interval that converges: double from r0 while the series
    // stays short, halve while it fails, then bisect between the two.
    double good = 0.0;
    double bad = 0.0;
    double r = 0.5 * std::max(1.0, std::abs(a));
    for (int doublings = 0, halvings = 0; halvings < max_halvings && !budget;) {
        if (attempt(r)) {
            good = r;
            if (bad > 0.0 || found.back().kept >= wide_enough || doublings == max_doublings) {
                break;
            }
            r *= 2.0;
            ++doublings;
        } else {
            bad = r;
            if (good > 0.0) {
                break;
            }
            r *= 0.5;
            ++halvings;
        }
    }
    if (good > 0.0 && bad > 0.0) {
        for (const double step : {std::sqrt(2.0), std::pow(2.0, 0.25)}) {
            if (budget) {
                break;
            }
            const double middle = good * step;
            (attempt(middle) ? good : bad) = middle;
        }
    }
    if (good > 0.0) {
        double narrower = good;
        for (int i = 0; i < narrower_intervals && !budget; ++i) {
            narrower *= narrowing;
            attempt(narrower);
        }
    }

    Taylor result;
    result.evaluations = sample.used();
    // Intervals that never reached the noise count only when none did.
    std::vector<Coefficients> candidates;
    for (const bool converged_only : {true, false}) {
        for (const Interpolant& p : found) {
            if (!converged_only || p.outcome == Outcome::converged) {
                candidates.push_back(monomial(p, count));
            }
        }
        if (!candidates.empty()) {
            break;
        }
    }
    if (candidates.empty()) {
        result.coefficients.assign(static_cast<std::size_t>(n), nan);
        result.errors.assign(static_cast<std::size_t>(n), inf);
        result.radius = nan;
        result.shortfall = budget ? Shortfall::budget : Shortfall::not_a_number;
        return result;
    }
    Coefficients best;
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
        const Coefficients* chosen = &candidates.front();
        for (const Coefficients& c : candidates) {
            if (c.errors[k] < chosen->errors[k]) {
                chosen = &c;
            }
        }
        best.values.push_back(chosen->values[k]);
        best.errors.push_back(chosen->errors[k]);
        best.scales.push_back(chosen->scales[k]);
    }
    result.radius = radius_of_convergence(best);
    bool met = true;
    for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
        met = met && meets(best, k, options.rtol);
    }
    if (!met) {
        result.shortfall = budget ? Shortfall::budget : Shortfall::roundoff;
    }
    best.values.resize(static_cast<std::size_t>(n));
    best.errors.resize(static_cast<std::size_t>(n));
    result.coefficients = std::move(best.values);
    result.errors = std::move(best.errors);
    return result;
}

}  // namespace orvane::PreciseSeries
