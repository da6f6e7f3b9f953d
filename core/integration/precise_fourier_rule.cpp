#include "integration/precise_fourier_rule.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "numerics/chebyshev.hpp"
#include "numerics/constants.hpp"

namespace orvane::PreciseIntegration::detail {

namespace {

using numerics::eps;
using Complex = std::complex<double>;

constexpr int degree = static_cast<int>(fourier_rule_size) - 1;
// The nodes are the interior points of this Chebyshev grid.
constexpr int grid = static_cast<int>(fourier_rule_size) + 1;

// The integral of sum b_k T_k over [-1, 1]: T_k integrates to 2 / (1 - k^2), k even.
double clenshaw_curtis(const std::vector<double>& b) {
    double sum = 0.0;
    for (std::size_t k = 0; k < b.size(); k += 2) {
        sum += b[k] * 2.0 / (1.0 - static_cast<double>(k * k));
    }
    return sum;
}

// sum b_k T_k(t) by Clenshaw's recurrence.
double chebyshev_sum(const std::vector<double>& b, double t) {
    double next = 0.0;
    double after = 0.0;
    for (std::size_t k = b.size(); k-- > 1;) {
        const double current = 2.0 * t * next - after + b[k];
        after = next;
        next = current;
    }
    return t * next - after + b[0];
}

// I_0 .. I_n for theta >= n. With E_m = e^(i theta) - (-1)^m e^(-i theta),
// the boundary terms: I_2 from T_1 = T'_2 / 4, then for k >= 2
// I_{k+1} = (2(k+1) / (i theta)) (E_{k+1} / (2(k+1)) - E_{k-1} / (2(k-1)) - I_k)
//           + (k+1) / (k-1) I_{k-1}.
std::vector<Complex> moments(double theta, std::size_t n) {
    const Complex i(0.0, 1.0);
    const Complex plus = std::exp(i * theta);
    const Complex minus = std::exp(-i * theta);
    const auto boundary = [&](std::size_t m) { return m % 2 == 0 ? plus - minus : plus + minus; };
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    std::vector<Complex> moment{Complex(2.0 * s / theta, 0.0), Complex(0.0, 2.0 * (s / theta - c) / theta)};
    moment.push_back((boundary(2) - 4.0 * moment[1]) / (i * theta));
    for (std::size_t k = 2; moment.size() <= n; ++k) {
        const auto up = static_cast<double>(k + 1);
        const auto down = static_cast<double>(k - 1);
        moment.push_back(2.0 * up / (i * theta) * (boundary(k + 1) / (2.0 * up) - boundary(k - 1) / (2.0 * down) - moment[k]) +
                         up / down * moment[k - 1]);
    }
    moment.resize(n + 1);
    return moment;
}

// The integral of p(t) e^(i theta t) over [-1, 1] for each p = sum b_k T_k
// of `expansions` (the fine and the coarse interpolant, which share it).
std::vector<Complex> weighted_integrals(const std::vector<std::vector<double>>& expansions, double theta) {
    std::vector<Complex> integrals;
    if (theta >= static_cast<double>(degree)) {
        const std::vector<Complex> moment = moments(theta, static_cast<std::size_t>(degree));
        for (const std::vector<double>& b : expansions) {
            Complex sum = 0.0;
            for (std::size_t k = 0; k < b.size(); ++k) {
                sum += b[k] * moment[k];
            }
            integrals.push_back(sum);
        }
        return integrals;
    }
    // Clenshaw-Curtis on a grid where the product is resolved.
    const int resolved = 2 * ((degree + 2 * static_cast<int>(std::ceil(theta)) + 16) / 2);
    const std::vector<double> weights = numerics::clenshaw_curtis_weights(resolved);
    std::vector<Complex> weighted_exponential(weights.size());
    std::vector<double> t(weights.size());
    for (std::size_t j = 0; j < weights.size(); ++j) {
        t[j] = numerics::chebyshev_point(static_cast<int>(j), resolved);
        weighted_exponential[j] = weights[j] * Complex(std::cos(theta * t[j]), std::sin(theta * t[j]));
    }
    for (const std::vector<double>& b : expansions) {
        Complex sum = 0.0;
        for (std::size_t j = 0; j < t.size(); ++j) {
            sum += chebyshev_sum(b, t[j]) * weighted_exponential[j];
        }
        integrals.push_back(sum);
    }
    return integrals;
}

}  // namespace

double tail_bound(const std::vector<double>& b) {
    const std::size_t n = b.size() - 1;
    return 4.0 * (std::fabs(b[n - 2]) + std::fabs(b[n - 1]) + std::fabs(b[n]));
}

std::array<double, fourier_rule_size> fourier_nodes(double lo, double hi) {
    const double centre = 0.5 * lo + 0.5 * hi;
    const double half = 0.5 * hi - 0.5 * lo;
    std::array<double, fourier_rule_size> x{};
    for (std::size_t j = 0; j < fourier_rule_size; ++j) {
        // Rounding must not carry a node onto an end where f may be singular.
        const double node = centre + half * numerics::chebyshev_point(static_cast<int>(j) + 1, grid);
        x[j] = std::min(std::max(node, std::nextafter(lo, hi)), std::nextafter(hi, lo));
    }
    return x;
}

std::vector<double> fourier_coarse(const double* values) {
    std::vector<double> coarse;
    for (std::size_t j = 1; j < fourier_rule_size; j += 2) {
        coarse.push_back(values[j]);
    }
    return coarse;
}

FourierPiece apply_fourier_rule(double lo, double hi, double omega, const double* values) {
    const double centre = 0.5 * lo + 0.5 * hi;
    const double half = 0.5 * hi - 0.5 * lo;
    const double theta = std::fabs(omega) * half;
    const std::vector<double> fine(values, values + fourier_rule_size);
    const std::vector<double> b_fine = numerics::open_chebyshev_coefficients(fine);
    const Complex shift = std::exp(Complex(0.0, omega * centre));
    const std::vector<Complex> both =
        weighted_integrals({b_fine, numerics::open_chebyshev_coefficients(fourier_coarse(values))}, theta);
    Complex fine_integral = both[0];
    Complex coarse_integral = both[1];
    if (omega < 0.0) {
        fine_integral = std::conj(fine_integral);
        coarse_integral = std::conj(coarse_integral);
    }
    const Complex integral = half * shift * fine_integral;
    std::vector<double> absolute(fine.size());
    std::transform(fine.begin(), fine.end(), absolute.begin(), [](double v) { return std::fabs(v); });
    const double magnitude = half * clenshaw_curtis(numerics::open_chebyshev_coefficients(absolute));
    // The moments' rounding is relative to the weighted integral, of the
    // order of the integral of |f| over 1 + theta.
    const double error = std::max(half * std::min(std::abs(fine_integral - coarse_integral), tail_bound(b_fine)),
                                  50.0 * eps * magnitude / (1.0 + theta));
    return {lo, hi, integral.real(), integral.imag(), error, magnitude};
}

}  // namespace orvane::PreciseIntegration::detail
