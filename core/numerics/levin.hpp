#pragma once

#include <cstddef>
#include <vector>

// Levin's sequence transformations (Levin, 1973, Development of non-linear
// transformations for improving convergence of sequences; Sidi, 2003,
// Practical Extrapolation Methods, ch. 19). The transformation
//
//   L_k^(n) = sum_j (-1)^j C(k, j) c_j s_{n+j} / omega_{n+j}
//           / sum_j (-1)^j C(k, j) c_j / omega_{n+j},
//   c_j = ((beta + n + j) / (beta + n + k))^(k - 1),  j = 0 .. k,
//
// is exact for s_i = s + omega_i (a polynomial of degree k - 1 in
// 1 / (beta + i)), so its power depends on the remainder estimates omega:
// the u transformation, omega_i = (beta + i)(s_i - s_{i-1}), suits
// logarithmic convergence (the sums of 1/i^2), the t transformation,
// omega_i = s_i - s_{i-1}, alternating and linear convergence.
//
// Caveats: no error estimate of its own (callers compare neighbouring
// L_k^(n)); a zero remainder estimate (a repeated value) leaves the entry
// undefined (NaN); the alternating weights cancel, more as k grows and
// most on logarithmic sequences, so high orders amplify the rounding of
// s: compare orders rather than take the highest. beta = 1 is the usual
// choice.
namespace orvane::numerics {

// L_k^(n) of s_n .. s_{n+k} with remainder estimates omega (indexed as s);
// NaN when one of omega_n .. omega_{n+k} is zero or NaN.
double levin(const std::vector<double>& s, const std::vector<double>& omega, std::size_t n, std::size_t k,
             double beta = 1.0);

// L_k^(n) with the factor by which it amplifies independent rounding errors
// of the s_i, sqrt(sum w_j^2) / |sum w_j| for its weights w_j: an error of
// about eps |s| in each s_i leaves one of about gain eps |s| in the value.
// On logarithmic sequences the gain reaches 1e6 by k = 12, and the
// differences between orders no longer show the rounding they carry.
struct LevinValue {
    double value;
    double gain;
};
LevinValue levin_with_gain(const std::vector<double>& s, const std::vector<double>& omega, std::size_t n,
                           std::size_t k, double beta = 1.0);

// The u transformation's remainder estimates (beta + i)(s_i - s_{i-1});
// the first is NaN.
std::vector<double> levin_u_remainders(const std::vector<double>& s, double beta = 1.0);

// The t transformation's remainder estimates s_i - s_{i-1}; the first is NaN.
std::vector<double> levin_t_remainders(const std::vector<double>& s);

}  // namespace orvane::numerics
