#include "numerics/chebyshev.hpp"

#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "numerics/constants.hpp"

namespace orvane::numerics {

double chebyshev_point(int j, int degree) {
    return std::sin(pi * (static_cast<double>(degree - 2 * j) / static_cast<double>(2 * degree)));
}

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

std::vector<double> clenshaw_curtis_weights(int degree) {
    const auto n = static_cast<std::size_t>(degree);
    const auto squared = static_cast<double>(n * n);
    std::vector<double> cosines(2 * n);
    for (std::size_t m = 0; m < cosines.size(); ++m) {
        cosines[m] = std::cos(pi * static_cast<double>(m) / static_cast<double>(n));
    }
    std::vector<double> w(n + 1, 1.0 / (squared - 1.0));
    for (std::size_t j = 1; j < n; ++j) {
        double v = 1.0;
        for (std::size_t k = 1; 2 * k < n; ++k) {
            const auto kk = static_cast<double>(k * k);
            v -= 2.0 * cosines[(2 * k * j) % cosines.size()] / (4.0 * kk - 1.0);
        }
        v -= cosines[(n * j) % cosines.size()] / (squared - 1.0);
        w[j] = 2.0 * v / static_cast<double>(n);
    }
    return w;
}

std::vector<double> open_chebyshev_coefficients(const std::vector<double>& values) {
    const std::size_t n = values.size();
    const double grid = static_cast<double>(n + 1);
    // sin(pi m / (n + 1)) over a period, from an argument folded into
    // [-pi/2, pi/2] so that it is exactly 0 at 0 and pi and equal at m and n + 1 - m.
    const auto whole = static_cast<std::ptrdiff_t>(n + 1);
    std::vector<double> sines(2 * (n + 1));
    for (std::size_t m = 0; m < sines.size(); ++m) {
        const std::ptrdiff_t folded = whole - std::abs(whole - 2 * static_cast<std::ptrdiff_t>(m));
        sines[m] = std::sin(pi * static_cast<double>(folded) / (2.0 * grid));
    }
    // Points j and n + 1 - j mirror each other, where sin((k + 1) theta) has
    // the sign (-1)^k: summed in pairs, values symmetric about the centre
    // give odd coefficients of exactly 0 (a principal value of exactly 0).
    std::vector<double> u(n);
    for (std::size_t k = 0; k < n; ++k) {
        double sum = 0.0;
        for (std::size_t j = 1; 2 * j <= n + 1; ++j) {
            const double mirror = 2 * j == n + 1 ? 0.0 : values[n - j];
            const double pair = k % 2 == 0 ? values[j - 1] + mirror : values[j - 1] - mirror;
            sum += pair * sines[j] * sines[(j * (k + 1)) % sines.size()];
        }
        u[k] = 2.0 * sum / grid;
    }
    // Suffix sums of every other c_k give the T coefficients.
    std::vector<double> b(n);
    double odd = 0.0;
    double even = 0.0;
    for (std::size_t k = n; k-- > 0;) {
        double& same_parity = k % 2 == 0 ? even : odd;
        same_parity += u[k];
        b[k] = 2.0 * same_parity;
    }
    b[0] = even;
    return b;
}

}  // namespace orvane::numerics
