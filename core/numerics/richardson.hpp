#pragma once

#include <cstddef>
#include <vector>

// Richardson extrapolation to step zero (Richardson, 1911, The approximate
// arithmetical solution by finite differences of physical problems; in the
// form of Neville's interpolation scheme for arbitrary steps).
//
// Both assume that g(h) = g(0) + c_1 h^p + c_2 h^2p + ... for small h; where
// it does not hold (g oscillates in h, or its values carry noise larger than
// the terms removed) the extrapolated values are no better than the samples,
// and only differences between neighbouring entries tell so: neither
// function estimates an error.
namespace orvane::numerics {

// One step with steps in a fixed ratio r: from the values at h (finer) and
// r h (coarser) of an expansion whose leading term is h^q, with
// `denominator` = r^q - 1, the value with that term removed.
inline double richardson_step(double finer, double coarser, double denominator) {
    return finer + (finer - coarser) / denominator;
}

// Neville's table evaluated at h = 0 for steps h_0, h_1, ... (distinct, any
// order): entry (k, m), at k * (orders + 1) + m, is the value at 0 of the
// polynomial of degree m in h through (h_i, g_i), i = k-m .. k; entries with
// m > k are NaN. Pass h^p for an expansion in powers of h^p.
std::vector<double> neville_table(const std::vector<double>& h, const std::vector<double>& g, std::size_t orders);

}  // namespace orvane::numerics
