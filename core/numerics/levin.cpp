/*
 * Evaluates Levin's transformation as one weighted average of s_n .. s_{n+k}, together with the
 * gain its weights give to rounding, and builds the u and t remainder estimates it divides by;
 * levin keeps only the value.
 */
#include "numerics/levin.hpp"

#include <cmath>

#include "numerics/constants.hpp"

namespace orvane::numerics {

double levin(const std::vector<double>& s, const std::vector<double>& omega, std::size_t n, std::size_t k,
             double beta) {
    return levin_with_gain(s, omega, n, k, beta).value;
}

LevinValue levin_with_gain(const std::vector<double>& s, const std::vector<double>& omega, std::size_t n,
                           std::size_t k, double beta) {
    double numerator = 0.0;
    double denominator = 0.0;
    double squares = 0.0;
    double binomial = 1.0;
    const double last = beta + static_cast<double>(n + k);
    for (std::size_t j = 0; j <= k; ++j) {
        const std::size_t i = n + j;
        if (omega[i] == 0.0 || std::isnan(omega[i])) {
            // The remainder builders below leave omega_0 NaN, so with them n = 0 always gives a
            // NaN value and an infinite gain.
            return {nan, inf};
        }
        // With beta = 1, n = 1 and k = 2, last is 4 and the weights are 0.5 / omega_1, -1.5 /
        // omega_2 and 1 / omega_3.
        const double weight = (j % 2 == 0 ? binomial : -binomial)
                              * std::pow((beta + static_cast<double>(i)) / last, static_cast<double>(k) - 1.0)
                              / omega[i];
        numerator += weight * s[i];
        denominator += weight;
        squares += weight * weight;
        // Steps C(k, j) to C(k, j + 1); it reaches 0 only after the last term has used it.
        binomial = binomial * static_cast<double>(k - j) / static_cast<double>(j + 1);
    }
    return {numerator / denominator, std::sqrt(squares) / std::fabs(denominator)};
}

std::vector<double> levin_u_remainders(const std::vector<double>& s, double beta) {
    std::vector<double> omega(s.size(), nan);
    for (std::size_t i = 1; i < s.size(); ++i) {
        omega[i] = (beta + static_cast<double>(i)) * (s[i] - s[i - 1]);
    }
    return omega;
}

std::vector<double> levin_t_remainders(const std::vector<double>& s) {
    std::vector<double> omega(s.size(), nan);
    for (std::size_t i = 1; i < s.size(); ++i) {
        omega[i] = s[i] - s[i - 1];
    }
    return omega;
}

}  // namespace orvane::numerics
