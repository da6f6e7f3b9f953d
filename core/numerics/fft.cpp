/*
 * Computes the forward DFT in place: values are first put in bit-reversed order, then log2(N)
 * passes of butterflies merge pairs of transforms of length / 2 into transforms of length, with
 * twiddles exp(-2 pi i k / length).
 */
#include "numerics/fft.hpp"

#include <cmath>
#include <cstddef>
#include <utility>

#include "errors.hpp"
#include "numerics/constants.hpp"

namespace orvane::numerics {

void fft(std::vector<std::complex<double>>& values) {
    const std::size_t size = values.size();
    // Zero values, or a count that is not a power of two, throws InvalidArgument; a single value
    // passes through unchanged.
    if (size == 0 || (size & (size - 1)) != 0) {
        throw InvalidArgument("fft needs a power of two values");
    }
    // Bit-reversed order first, so that each pass combines neighbouring halves.
    for (std::size_t i = 1, j = 0; i < size; ++i) {
        // j is i with its bits reversed, kept by adding one from the top bit down: with 8 values,
        // i = 1, 2, 3 give j = 4, 2, 6.
        std::size_t bit = size >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        // Swapping only when i < j exchanges each pair once; a second swap would undo the first.
        if (i < j) {
            std::swap(values[i], values[j]);
        }
    }
    for (std::size_t length = 2; length <= size; length <<= 1) {
        const std::size_t half = length / 2;
        for (std::size_t k = 0; k < half; ++k) {
            // Each twiddle from its own angle: a running product would gather rounding.
            const double angle = -2.0 * pi * static_cast<double>(k) / static_cast<double>(length);
            const std::complex<double> twiddle(std::cos(angle), std::sin(angle));
            for (std::size_t start = 0; start < size; start += length) {
                const std::complex<double> even = values[start + k];
                const std::complex<double> odd = twiddle * values[start + k + half];
                values[start + k] = even + odd;
                values[start + k + half] = even - odd;
            }
        }
    }
}

}  // namespace orvane::numerics
