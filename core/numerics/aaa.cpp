/*
 * Fits a rational function greedily: each round moves the remaining sample with the largest
 * residual into the support, takes the weights as the smallest right singular vector of the
 * Loewner matrix of the other samples, and refits those samples; it stops at the residual
 * tolerance or the support cap.
 */
#include "numerics/aaa.hpp"

#include <algorithm>
#include <cmath>

#include "numerics/linear_algebra.hpp"

namespace orvane::numerics {

Rational aaa(const std::vector<double>& x, const std::vector<double>& y, double tolerance, std::size_t most_support) {
    double largest = 0.0;
    double mean = 0.0;
    for (const double v : y) {
        largest = std::max(largest, std::abs(v));
        mean += v / static_cast<double>(y.size());
    }
    // Starting every fitted value at the mean makes the first support point the sample farthest
    // from the mean.
    std::vector<double> fitted(y.size(), mean);
    std::vector<bool> is_support(y.size(), false);
    Rational r;
    // Capping at half the samples keeps the rows (samples outside the support) at least as many as
    // the columns: 10 samples give at most 5 support points against 5 rows.
    const std::size_t most = std::min(most_support, y.size() / 2);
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
        // r is 0/0 at its own support points, so the fitted value there is set to the sample
        // itself.
        fitted[worst] = y[worst];
    }
    return r;
}

}  // namespace orvane::numerics
