/*
 * Turns samples of a real function into Taylor coefficients about a, each with an error estimate.
 * interpolate samples f on [a - r, a + r] at Chebyshev points through a Sampler that counts
 * evaluations against a budget, doubling the degree and reusing earlier values until the top
 * coefficients sink to the noise. monomial re-expands such a Chebyshev series in powers of x - a,
 * bounding each coefficient's error by the noise it picks up. continued_coefficients fits AAA
 * rationals to the samples of all converged interpolants, takes Cauchy integrals of them on a
 * circle about a, and judges that fit against the polynomial coefficients it is given.
 */
#include "series/precise_stages.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <utility>

#include "numerics/aaa.hpp"
#include "numerics/chebyshev.hpp"
#include "numerics/constants.hpp"

namespace orvane::PreciseSeries::detail {

using numerics::eps;
using numerics::inf;
using numerics::pi;

namespace {

// Caps on each AAA fit: its number of support points, and the relative tolerance at which it
// stops; the cross-check fit uses a hundred times this tolerance.
constexpr std::size_t most_support_points = 30;
constexpr double rational_tolerance = 1e-13;
constexpr std::size_t most_rational_samples = 300;

// Taylor coefficients of r about a by the trapezoidal rule on the circle
// |z - a| = rho (Lyness and Moler, 1967, Numerical differentiation of
// analytic functions), the nodes off the real axis, where the support
// points lie.
Coefficients cauchy_coefficients(const numerics::Rational& r, double a, double rho, int count) {
    // There are four nodes per coefficient and at least 128 (count 10 gives 128, count 40 gives
    // 160), so the aliased terms come from powers at least N above k.
    const std::size_t nodes = 4 * static_cast<std::size_t>(std::max(count, 32));
    std::vector<std::complex<double>> values(nodes);
    double largest = 0.0;
    for (std::size_t m = 0; m < nodes; ++m) {
        // The half-step offset keeps every node off the real axis: m = 0 sits at angle pi/N.
        const double angle = 2.0 * pi * (static_cast<double>(m) + 0.5) / static_cast<double>(nodes);
        values[m] = r(std::complex<double>(a + rho * std::cos(angle), rho * std::sin(angle)));
        largest = std::max(largest, std::abs(values[m]));
    }
    Coefficients c;
    double power = 1.0;
    for (int k = 0; k < count; ++k) {
        std::complex<double> sum = 0.0;
        for (std::size_t m = 0; m < nodes; ++m) {
            // This is k times the node's angle in units of pi/N, reduced modulo 2N before the
            // multiplication by pi, so that polar gets an argument in [0, 2 pi) however large k
            // grows.
            const auto turns = static_cast<double>((static_cast<std::size_t>(k) * (2 * m + 1)) % (2 * nodes));
            sum += values[m] * std::polar(1.0, -pi * turns / static_cast<double>(nodes));
        }
        // The real part alone is kept, since the fit is to real samples. Dividing by rho^k turns
        // b_k = c_k rho^k into c_k.
        c.values.push_back(sum.real() / static_cast<double>(nodes) / power);
        // The rounding of values of size `largest`, spread over each b_k, grows by 1/rho^k like
        // the coefficient itself.
        c.errors.push_back(8.0 * eps * largest / power);
        c.scales.push_back(largest / power);
        power *= rho;
    }
    return c;
}

}  // namespace

Interpolant interpolate(Sampler& sample, double a, double r, int degree_cap) {
    Interpolant p;
    p.radius = r;
    std::vector<double> values;
    for (int degree = first_degree;; degree *= 2) {
        std::vector<double> points;
        for (int j = 0; j <= degree; ++j) {
            // On the first pass every node is sampled. Later, the even nodes of degree 2N are the
            // nodes of degree N, so only the odd ones are new: degree 32 samples 16 points and
            // reuses 17.
            if (values.empty() || j % 2 == 1) {
                points.push_back(a + r * numerics::chebyshev_point(j, degree));
            }
        }
        // If a or r is so large that a node overflows, f counts as not finite there.
        if (!std::all_of(points.begin(), points.end(), [](double x) { return std::isfinite(x); })) {
            p.outcome = Outcome::not_a_number;
            return p;
        }
        // The budget is checked before sampling, so a refused pass spends nothing; the interpolant
        // returned still holds the previous pass's coefficients.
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
            // Old values go to the even indices and fresh ones to the odd indices, restoring node
            // order for the doubled degree.
            std::vector<double> merged(static_cast<std::size_t>(degree) + 1);
            for (std::size_t j = 0; j < merged.size(); ++j) {
                merged[j] = j % 2 == 0 ? values[j / 2] : fresh[j / 2];
            }
            values = std::move(merged);
        }

        p.chebyshev = numerics::chebyshev_coefficients(values);
        p.values = values;
        p.points.clear();
        for (int j = 0; j <= degree; ++j) {
            p.points.push_back(a + r * numerics::chebyshev_point(j, degree));
        }
        p.scale = 0.0;
        for (const double v : values) {
            p.scale = std::max(p.scale, std::abs(v));
        }
        // The rounding of N + 1 values of size `scale` summed into each b_k.
        const double rounding = 4.0 * std::sqrt(static_cast<double>(degree)) * eps * p.scale;
        // kept is the highest index whose |b_j| exceeds the rounding, 0 when none does; degree 16
        // with scale 1 gives a rounding of 16 eps.
        p.kept = 0;
        for (int j = degree; j >= 0; --j) {
            if (std::abs(p.chebyshev[static_cast<std::size_t>(j)]) > rounding) {
                p.kept = j;
                break;
            }
        }
        // The noise is the larger of the rounding and the largest coefficient above kept, which is
        // the tail actually seen.
        p.noise = rounding;
        for (int j = p.kept + 1; j <= degree; ++j) {
            p.noise = std::max(p.noise, std::abs(p.chebyshev[static_cast<std::size_t>(j)]));
        }
        // The series has converged when its top fifth lies at the noise, that is, kept is at most
        // 4/5 of the degree: 12 for degree 16.
        if (p.kept * 5 <= degree * 4) {
            p.outcome = Outcome::converged;
            return p;
        }
        // Because the degree doubles from 16, the cap is met at the first such degree not below
        // it.
        if (degree >= degree_cap) {
            // The series has not reached the noise: its last quarter is the error's measure.
            p.outcome = Outcome::slow;
            p.kept = degree;
            // Degree 64 takes indices 48 through 64.
            for (int j = degree - degree / 4; j <= degree; ++j) {
                p.noise = std::max(p.noise, std::abs(p.chebyshev[static_cast<std::size_t>(j)]));
            }
            return p;
        }
    }
}

// Terms of T_j of degree count or higher never reach c_0 .. c_{count-1}, so each T_j is carried
// only up to x^{count-1}.
Coefficients monomial(const Interpolant& p, int count) {
    const auto terms = static_cast<std::size_t>(count);
    // Rows run up to count - 1 even past kept, so that every requested k gets its T_k row; b_j
    // beyond kept count as zero.
    const int rows = std::max(p.kept, count - 1);
    std::vector<double> sum(terms, 0.0);
    std::vector<double> amplification(terms, 0.0);
    std::vector<double> magnitude(terms, 0.0);
    std::vector<double> previous(terms, 0.0);
    std::vector<double> current(terms, 0.0);
    current[0] = 1.0;
    for (int j = 0; j <= rows; ++j) {
        // T_0 = 1 is set before the loop and T_1 = x at j = 1; when count is 1, T_1 keeps no x
        // term.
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
            // magnitude sums the terms' sizes, which is the scale of the rounding in this
            // cancelling sum.
            magnitude[k] += std::abs(b * t);
            // amplification[k] is how far unit noise in each b_j can move c_k. For k above kept
            // only T_k contributes, with |t_kk| = 2^(k-1) for k >= 1.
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
        // A radius so small that rho^k underflows to 0 gives an infinite error instead of a
        // division by zero.
        c.errors.push_back(power > 0.0 ? error / power : inf);
        c.scales.push_back(p.scale / power);
        power *= p.radius;
    }
    return c;
}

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
            // Since widest grows only here, `analytic` ends up taken from the widest converged
            // interval. kept 0 is skipped because it would divide by zero in the exponent. For
            // example, |b_0| = 1, noise 1e-16 and kept 16 give decay 10 and analytic 4.95 r.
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
    // Sorting and dropping equal abscissas leaves one sample at each node shared by several
    // intervals, such as a itself; of equal x, the smallest value stays.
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
    // Set 0 holds every thinned sample and set 1 every other one, for an independent cross-check
    // fit.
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
    // A finite radius limits the circle to half of it; NaN uses the Bernstein estimate; +inf
    // leaves only half the widest interval. With no converged interval, widest and rho are 0.
    const double rho = 0.5 * std::min(widest, std::isfinite(radius)  ? radius
                                              : std::isnan(radius) ? analytic
                                                                   : inf);
    const numerics::Rational fit = numerics::aaa(x[0], y[0], rational_tolerance, most_support_points);
    Coefficients all = cauchy_coefficients(fit, a, rho, count);
    const Coefficients lower =
        cauchy_coefficients(numerics::aaa(x[0], y[0], 100.0 * rational_tolerance, most_support_points), a, rho, count);
    const Coefficients half = cauchy_coefficients(numerics::aaa(x[1], y[1], rational_tolerance, most_support_points), a, rho,
                                                     count);
    double on_circle = 0.0;
    double power = 1.0;
    for (std::size_t k = 0; k < all.values.size(); ++k) {
        // Only where the polynomial's coefficient has four digits, its error thrice, since
        // the estimates of its high coefficients can fall short.
        const double discrepancy = std::abs(all.values[k] - checked.values[k]) - 3.0 * checked.errors[k];
        // A NaN here, from a non-finite fit coefficient, makes every error infinite through
        // on_circle.
        if (std::isnan(discrepancy)) {
            on_circle = inf;
        } else if (checked.errors[k] <= 1e-4 * std::max(std::abs(checked.values[k]), std::abs(all.values[k]))) {
            // Multiplying by rho^k gives an error of the fit on the circle. A discrepancy of 1e-10
            // at k = 2 with rho 0.5 is 2.5e-11 there, and it weighs 2.5e-11 / 0.5^10, about
            // 2.6e-8, on c_10.
            on_circle = std::max(on_circle, discrepancy * power);
        }
        power *= rho;
    }
    power = 1.0;
    for (std::size_t k = 0; k < all.values.size(); ++k) {
        const double difference =
            std::max(std::abs(all.values[k] - lower.values[k]), std::abs(all.values[k] - half.values[k]));
        // The error is the largest of the rounding estimate, the fits' spread and the circle's
        // error; a non-finite spread makes it infinite.
        all.errors[k] = std::isfinite(difference) ? std::max({all.errors[k], difference, on_circle / power}) : inf;
        power *= rho;
    }
    // The other fits share much of the full fit's continuation, so their differences from it
    // understate its error (by up to four times on cos(x)/(1 + x)): reported four times.
    all.safety = 4.0;
    return all;
}

}  // namespace orvane::PreciseSeries::detail
