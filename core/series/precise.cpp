#include "series/precise.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <numeric>
#include <string>
#include <utility>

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
constexpr int most_narrower_intervals = 12;
constexpr int short_enough = 20;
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
    std::vector<double> points;
    std::vector<double> values;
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
        p.values = values;
        p.points.clear();
        for (int j = 0; j <= degree; ++j) {
            p.points.push_back(a + r * chebyshev_point(j, degree));
        }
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
            // The series has not reached the noise: its last quarter is the error's measure.
            p.outcome = Outcome::slow;
            p.kept = degree;
            for (int j = degree - degree / 4; j <= degree; ++j) {
                p.noise = std::max(p.noise, std::abs(p.chebyshev[static_cast<std::size_t>(j)]));
            }
            return p;
        }
    }
}

struct Coefficients {
    std::vector<double> values;
    std::vector<double> errors;
    std::vector<double> scales;  // |f|'s size on the interval over r^k
    double safety = 1.0;         // the reported error is errors[k] times this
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

// The right singular vector of the smallest singular value of the
// rows x cols matrix A (column-major): Householder QR, then one-sided
// Jacobi rotations on R (Demmel and Veselic, 1992, Jacobi's method is more
// accurate than QR), whose accumulated rotations are A's right singular
// vectors.
std::vector<double> smallest_singular_vector(std::vector<double> A, std::size_t rows, std::size_t cols) {
    const auto at = [&A, rows](std::size_t i, std::size_t j) -> double& { return A[j * rows + i]; };
    for (std::size_t j = 0; j < cols && j < rows; ++j) {
        double squares = 0.0;
        for (std::size_t i = j; i < rows; ++i) {
            squares += at(i, j) * at(i, j);
        }
        const double norm = std::sqrt(squares);
        if (norm == 0.0) {
            continue;
        }
        const double alpha = at(j, j) > 0.0 ? -norm : norm;
        std::vector<double> v(rows - j);
        for (std::size_t i = j; i < rows; ++i) {
            v[i - j] = at(i, j);
        }
        v[0] -= alpha;
        double vv = 0.0;
        for (const double x : v) {
            vv += x * x;
        }
        for (std::size_t k = j; k < cols; ++k) {
            double dot = 0.0;
            for (std::size_t i = j; i < rows; ++i) {
                dot += v[i - j] * at(i, k);
            }
            const double factor = 2.0 * dot / vv;
            for (std::size_t i = j; i < rows; ++i) {
                at(i, k) -= factor * v[i - j];
            }
        }
    }
    const std::size_t n = std::min(rows, cols);
    std::vector<double> R(n * cols, 0.0);
    for (std::size_t j = 0; j < cols; ++j) {
        for (std::size_t i = 0; i <= std::min(j, n - 1); ++i) {
            R[j * n + i] = at(i, j);
        }
    }
    std::vector<double> V(cols * cols, 0.0);
    for (std::size_t j = 0; j < cols; ++j) {
        V[j * cols + j] = 1.0;
    }
    const auto rotate = [](double* x, double* y, std::size_t length, double c, double s) {
        for (std::size_t i = 0; i < length; ++i) {
            const double xi = x[i];
            x[i] = c * xi - s * y[i];
            y[i] = s * xi + c * y[i];
        }
    };
    // Columns this small are zero to working precision; rotating them only repeats rounding.
    double total = 0.0;
    for (const double v : R) {
        total += v * v;
    }
    const double negligible = eps * eps * total;
    for (int sweep = 0; sweep < 30; ++sweep) {
        bool rotated = false;
        for (std::size_t p = 0; p + 1 < cols; ++p) {
            for (std::size_t q = p + 1; q < cols; ++q) {
                double alpha = 0.0;
                double beta = 0.0;
                double gamma = 0.0;
                for (std::size_t i = 0; i < n; ++i) {
                    alpha += R[p * n + i] * R[p * n + i];
                    beta += R[q * n + i] * R[q * n + i];
                    gamma += R[p * n + i] * R[q * n + i];
                }
                if (std::abs(gamma) <= eps * std::sqrt(alpha * beta) || alpha <= negligible || beta <= negligible) {
                    continue;
                }
                rotated = true;
                const double zeta = (beta - alpha) / (2.0 * gamma);
                const double t = std::abs(zeta) > 1e150 ? 0.5 / zeta
                                                        : std::copysign(1.0, zeta) / (std::abs(zeta) + std::sqrt(1.0 + zeta * zeta));
                const double c = 1.0 / std::sqrt(1.0 + t * t);
                rotate(&R[p * n], &R[q * n], n, c, c * t);
                rotate(&V[p * cols], &V[q * cols], cols, c, c * t);
            }
        }
        if (!rotated) {
            break;
        }
    }
    std::size_t smallest = 0;
    double least = inf;
    for (std::size_t j = 0; j < cols; ++j) {
        double norm = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            norm += R[j * n + i] * R[j * n + i];
        }
        if (norm < least) {
            least = norm;
            smallest = j;
        }
    }
    return {V.begin() + static_cast<std::ptrdiff_t>(smallest * cols),
            V.begin() + static_cast<std::ptrdiff_t>((smallest + 1) * cols)};
}

// r(z) = sum w_j f_j / (z - z_j) / sum w_j / (z - z_j).
struct Rational {
    std::vector<double> support;
    std::vector<double> values;
    std::vector<double> weights;

    // Written out in real arithmetic: the library's complex division, careful about
    // overflow that cannot happen here, took most of the time.
    std::complex<double> operator()(std::complex<double> z) const {
        double numerator_re = 0.0;
        double numerator_im = 0.0;
        double denominator_re = 0.0;
        double denominator_im = 0.0;
        for (std::size_t j = 0; j < support.size(); ++j) {
            const double dx = z.real() - support[j];
            const double scale = weights[j] / (dx * dx + z.imag() * z.imag());
            const double term_re = scale * dx;
            const double term_im = -scale * z.imag();
            numerator_re += term_re * values[j];
            numerator_im += term_im * values[j];
            denominator_re += term_re;
            denominator_im += term_im;
        }
        return std::complex<double>(numerator_re, numerator_im) / std::complex<double>(denominator_re, denominator_im);
    }

    double operator()(double x) const {
        double numerator = 0.0;
        double denominator = 0.0;
        for (std::size_t j = 0; j < support.size(); ++j) {
            const double term = weights[j] / (x - support[j]);
            numerator += term * values[j];
            denominator += term;
        }
        return numerator / denominator;
    }
};

constexpr std::size_t most_support_points = 30;
constexpr double rational_tolerance = 1e-13;
constexpr std::size_t most_rational_samples = 300;

// The AAA rational approximation of the samples (Nakatsukasa, Sete and
// Trefethen, 2018, The AAA algorithm for rational approximation): support
// points chosen greedily where the residual is largest, weights from the
// least singular vector of the Loewner matrix of the other samples.
Rational rational_approximation(const std::vector<double>& x, const std::vector<double>& y,
                                double tolerance = rational_tolerance) {
    double largest = 0.0;
    double mean = 0.0;
    for (const double v : y) {
        largest = std::max(largest, std::abs(v));
        mean += v / static_cast<double>(y.size());
    }
    std::vector<double> fitted(y.size(), mean);
    std::vector<bool> is_support(y.size(), false);
    Rational r;
    const std::size_t most = std::min(most_support_points, y.size() / 2);
    while (r.support.size() < most) {
        std::size_t worst = 0;
        double residual = -1.0;
        for (std::size_t i = 0; i < y.size(); ++i) {
            if (!is_support[i] && std::abs(y[i] - fitted[i]) > residual) {
                residual = std::abs(y[i] - fitted[i]);
                worst = i;
            }
        }
        if (residual <= tolerance * largest) {
            break;
        }
        is_support[worst] = true;
        r.support.push_back(x[worst]);
        r.values.push_back(y[worst]);
        const std::size_t cols = r.support.size();
        std::vector<std::size_t> rows;
        for (std::size_t i = 0; i < y.size(); ++i) {
            if (!is_support[i]) {
                rows.push_back(i);
            }
        }
        std::vector<double> loewner(rows.size() * cols);
        for (std::size_t j = 0; j < cols; ++j) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                loewner[j * rows.size() + i] = (y[rows[i]] - r.values[j]) / (x[rows[i]] - r.support[j]);
            }
        }
        r.weights = smallest_singular_vector(std::move(loewner), rows.size(), cols);
        for (const std::size_t i : rows) {
            fitted[i] = r(x[i]);
        }
        fitted[worst] = y[worst];
    }
    return r;
}

// Taylor coefficients of r about a by the trapezoidal rule on the circle
// |z - a| = rho (Lyness and Moler, 1967, Numerical differentiation of
// analytic functions), the nodes off the real axis, where the support
// points lie.
Coefficients cauchy_coefficients(const Rational& r, double a, double rho, int count) {
    const std::size_t nodes = 4 * static_cast<std::size_t>(std::max(count, 32));
    std::vector<std::complex<double>> values(nodes);
    double largest = 0.0;
    for (std::size_t m = 0; m < nodes; ++m) {
        const double angle = 2.0 * pi * (static_cast<double>(m) + 0.5) / static_cast<double>(nodes);
        values[m] = r(std::complex<double>(a + rho * std::cos(angle), rho * std::sin(angle)));
        largest = std::max(largest, std::abs(values[m]));
    }
    Coefficients c;
    double power = 1.0;
    for (int k = 0; k < count; ++k) {
        std::complex<double> sum = 0.0;
        for (std::size_t m = 0; m < nodes; ++m) {
            const auto turns = static_cast<double>((static_cast<std::size_t>(k) * (2 * m + 1)) % (2 * nodes));
            sum += values[m] * std::polar(1.0, -pi * turns / static_cast<double>(nodes));
        }
        c.values.push_back(sum.real() / static_cast<double>(nodes) / power);
        c.errors.push_back(8.0 * eps * largest / power);
        c.scales.push_back(largest / power);
        power *= rho;
    }
    return c;
}

// The coefficients of a rational fit of all the samples on a circle of
// half the estimated radius (or, unknown, of the disc in the widest
// interval's Bernstein ellipse), no wider than half the widest interval. Their
// error is the larger difference from a fit to a hundred times the
// tolerance and from a fit of every other sample, raised where the polynomial
// coefficients `checked` show a larger one: a discrepancy d_k beyond their
// error means an error d_k rho^k of the fit on the circle, which weighs on
// every coefficient.
Coefficients continued_coefficients(const std::vector<Interpolant>& found, double a, double radius,
                                    const Coefficients& checked) {
    const int count = static_cast<int>(checked.values.size());
    std::vector<std::pair<double, double>> samples;
    double widest = 0.0;
    // Half the minor axis of the widest interval's Bernstein ellipse, whose parameter is
    // the decay rate of its Chebyshev coefficients: f is analytic in the disc it bounds.
    double analytic = 0.0;
    for (const Interpolant& p : found) {
        if (p.outcome == Outcome::converged) {
            if (p.radius > widest && p.kept > 0) {
                const double decay = std::pow(std::abs(p.chebyshev.front()) / p.noise, 1.0 / p.kept);
                analytic = 0.5 * p.radius * (decay - 1.0 / decay);
            }
            widest = std::max(widest, p.radius);
            for (std::size_t j = 0; j < p.points.size(); ++j) {
                samples.emplace_back(p.points[j], p.values[j]);
            }
        }
    }
    std::sort(samples.begin(), samples.end());
    samples.erase(std::unique(samples.begin(), samples.end(),
                              [](const auto& u, const auto& v) { return u.first == v.first; }),
                  samples.end());
    // The fit's cost grows with the samples times the support points squared; a few hundred
    // samples spread over all the intervals are plenty.
    const std::size_t stride = samples.size() / most_rational_samples + 1;
    std::vector<std::pair<double, double>> kept;
    for (std::size_t i = 0; i < samples.size(); i += stride) {
        kept.push_back(samples[i]);
    }
    samples = std::move(kept);
    std::vector<double> x[2];
    std::vector<double> y[2];
    for (std::size_t i = 0; i < samples.size(); ++i) {
        for (std::size_t set = 0; set < 2; ++set) {
            if (set == 0 || i % 2 == 0) {
                x[set].push_back(samples[i].first);
                y[set].push_back(samples[i].second);
            }
        }
    }
    const double rho = 0.5 * std::min(widest, std::isfinite(radius)  ? radius
                                              : std::isnan(radius) ? analytic
                                                                   : inf);
    const Rational fit = rational_approximation(x[0], y[0]);
    Coefficients all = cauchy_coefficients(fit, a, rho, count);
    const Coefficients lower =
        cauchy_coefficients(rational_approximation(x[0], y[0], 100.0 * rational_tolerance), a, rho, count);
    const Coefficients half = cauchy_coefficients(rational_approximation(x[1], y[1]), a, rho, count);
    double on_circle = 0.0;
    double power = 1.0;
    for (std::size_t k = 0; k < all.values.size(); ++k) {
        // Only where the polynomial's coefficient has four digits, its error thrice, since
        // the estimates of its high coefficients can fall short.
        const double discrepancy = std::abs(all.values[k] - checked.values[k]) - 3.0 * checked.errors[k];
        if (std::isnan(discrepancy)) {
            on_circle = inf;
        } else if (checked.errors[k] <= 1e-4 * std::max(std::abs(checked.values[k]), std::abs(all.values[k]))) {
            on_circle = std::max(on_circle, discrepancy * power);
        }
        power *= rho;
    }
    power = 1.0;
    for (std::size_t k = 0; k < all.values.size(); ++k) {
        const double difference =
            std::max(std::abs(all.values[k] - lower.values[k]), std::abs(all.values[k] - half.values[k]));
        all.errors[k] = std::isfinite(difference) ? std::max({all.errors[k], difference, on_circle / power}) : inf;
        power *= rho;
    }
    // The other fits share much of the full fit's continuation, so their differences from it
    // understate its error (by up to four times on cos(x)/(1 + x)): reported four times.
    all.safety = 4.0;
    return all;
}

// Points (x, y) for a straight-line fit, of which only the last few count.
struct Points {
    std::vector<double> x;
    std::vector<double> y;

    void add(double xi, double yi) {
        x.push_back(xi);
        y.push_back(yi);
    }

    void keep_last(std::size_t count) {
        if (x.size() > count) {
            const auto drop = static_cast<std::ptrdiff_t>(x.size() - count);
            x.erase(x.begin(), x.begin() + drop);
            y.erase(y.begin(), y.begin() + drop);
        }
    }
};

// The straight line y = intercept + slope x through the points by least squares.
struct Line {
    double intercept;
    double slope;
};

Line fit_line(const Points& points) {
    const auto n = static_cast<double>(points.x.size());
    double mx = 0.0;
    double my = 0.0;
    for (std::size_t i = 0; i < points.x.size(); ++i) {
        mx += points.x[i] / n;
        my += points.y[i] / n;
    }
    double sxx = 0.0;
    double sxy = 0.0;
    for (std::size_t i = 0; i < points.x.size(); ++i) {
        sxx += (points.x[i] - mx) * (points.x[i] - mx);
        sxy += (points.x[i] - mx) * (points.y[i] - my);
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
    // Even and odd functions have every other coefficient zero, 1/(1 + x^4) three in four:
    // ratios that many apart, if the coefficients between are zero within their errors.
    int step = 0;
    for (const int k : ks) {
        step = std::gcd(step, k - ks.front());
    }
    for (int k = ks.front(); k < count && step > 1; ++k) {
        if ((k - ks.front()) % step != 0 && !zero(k)) {
            step = 1;
        }
    }
    step = std::max(step, 1);
    // Domb and Sykes: c_k / c_{k-step} against 1/k. The sign pattern of the last ratios
    // only counts: the first ones may still carry farther singularities' terms (the gamma
    // function about 2).
    Points ratios;
    for (const int k : ks) {
        if (usable(k - step)) {
            ratios.add(1.0 / k, at(k) / at(k - step));
        }
    }
    ratios.keep_last(fit_window);
    const bool positive = std::all_of(ratios.y.begin(), ratios.y.end(), [](double q) { return q > 0.0; });
    const bool negative = std::all_of(ratios.y.begin(), ratios.y.end(), [](double q) { return q < 0.0; });
    Points inverse_radii;
    double power = step;
    if ((positive || negative) && ratios.x.size() >= 3) {
        for (std::size_t i = 0; i < ratios.x.size(); ++i) {
            inverse_radii.add(ratios.x[i], std::abs(ratios.y[i]));
        }
    } else {
        // Mercer and Roberts: B_k^2 = (c_{k+1} c_{k-1} - c_k^2) / (c_k c_{k-2} - c_{k-1}^2).
        for (int k = 3; k + 1 < count; ++k) {
            if (usable(k - 2) && usable(k - 1) && usable(k) && usable(k + 1)) {
                const double b2 =
                    (at(k + 1) * at(k - 1) - at(k) * at(k)) / (at(k) * at(k - 2) - at(k - 1) * at(k - 1));
                if (std::isfinite(b2)) {
                    inverse_radii.add(1.0 / k, std::sqrt(std::abs(b2)));
                }
            }
        }
        inverse_radii.keep_last(fit_window);
        power = 1.0;
    }
    if (inverse_radii.x.size() < 3) {
        // A complex pair whose coefficients vanish periodically (atan about 1 has c_4 =
        // c_8 = 0) leaves too few runs of four: the root test, whose power-of-k factor
        // biases it by about 1/k.
        Points sizes;
        for (const int k : ks) {
            sizes.add(k, std::log(std::abs(at(k))));
        }
        sizes.keep_last(fit_window);
        return std::exp(-fit_line(sizes).slope);
    }
    Points growth;
    for (std::size_t i = 0; i < inverse_radii.x.size(); ++i) {
        growth.add(-std::log(inverse_radii.x[i]), -std::log(inverse_radii.y[i]) / power);
    }
    const Line line = fit_line(inverse_radii);
    if (line.intercept <= 0.0 || fit_line(growth).slope > entire_growth) {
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

// Each coefficient from the candidate where its error is least, the error then reported
// with the candidate's safety factor.
Coefficients least_error(const std::vector<Coefficients>& candidates) {
    Coefficients best;
    for (std::size_t k = 0; k < candidates.front().values.size(); ++k) {
        const Coefficients* chosen = &candidates.front();
        for (const Coefficients& c : candidates) {
            if (c.errors[k] < chosen->errors[k]) {
                chosen = &c;
            }
        }
        best.values.push_back(chosen->values[k]);
        best.errors.push_back(chosen->errors[k] * chosen->safety);
        best.scales.push_back(chosen->scales[k]);
    }
    return best;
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
    // Narrower intervals until the interpolant is short, where the low coefficients are
    // best: after three for a function like log(1 + x), more for one like exp(50 x),
    // whose values on the widest interval dwarf its first coefficients.
    if (good > 0.0) {
        double narrower = good;
        for (int i = 0; i < most_narrower_intervals && !budget; ++i) {
            narrower *= narrowing;
            if (attempt(narrower) && i + 1 >= narrower_intervals && found.back().kept <= short_enough) {
                break;
            }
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
    const auto all_met = [n, &options](const Coefficients& c) {
        for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
            if (!meets(c, k, options.rtol)) {
                return false;
            }
        }
        return true;
    };
    // The rational fit costs far more arithmetic than the polynomials, and no evaluations:
    // it is made only when they fall short.
    const bool any_converged =
        std::any_of(found.begin(), found.end(), [](const Interpolant& p) { return p.outcome == Outcome::converged; });
    Coefficients best = least_error(candidates);
    result.radius = radius_of_convergence(best);
    if (!all_met(best) && any_converged) {
        candidates.push_back(continued_coefficients(found, a, result.radius, best));
        best = least_error(candidates);
        result.radius = radius_of_convergence(best);
    }
    if (!any_converged) {
        result.radius = nan;
    }
    if (!all_met(best)) {
        // No interval's series settled: f is not analytic at a, or not at a scale tried.
        result.shortfall = budget ? Shortfall::budget : any_converged ? Shortfall::roundoff : Shortfall::divergence;
    }
    best.values.resize(static_cast<std::size_t>(n));
    best.errors.resize(static_cast<std::size_t>(n));
    result.coefficients = std::move(best.values);
    result.errors = std::move(best.errors);
    return result;
}

}  // namespace orvane::PreciseSeries
