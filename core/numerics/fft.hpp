#pragma once

#include <complex>
#include <vector>

// The discrete Fourier transform by the radix-2 Cooley-Tukey recursion
// (Cooley and Tukey, 1965, An algorithm for the machine calculation of
// complex Fourier series). The sizes the precise methods use are a few
// hundred at most, so the plain iterative form serves; its rounding is
// about eps log2(N) times the largest value.
namespace orvane::numerics {

// sum_j v_j exp(-2 pi i j k / N) for k = 0 .. N - 1, in place. N must be a
// power of two (1 included).
void fft(std::vector<std::complex<double>>& values);

}  // namespace orvane::numerics
