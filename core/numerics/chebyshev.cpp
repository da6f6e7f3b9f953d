#include "numerics/chebyshev.hpp"

#include <cmath>
#include <cstddef>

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

}  // namespace orvane::numerics
