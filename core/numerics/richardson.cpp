/*
 * Fills Neville's table row by row from the samples in column 0. Each higher order needs only the
 * row above, so rows go in increasing k.
 */
#include "numerics/richardson.hpp"

#include <algorithm>

#include "numerics/constants.hpp"

namespace orvane::numerics {

std::vector<double> neville_table(const std::vector<double>& h, const std::vector<double>& g, std::size_t orders) {
    const std::size_t width = orders + 1;
    std::vector<double> table(g.size() * width, nan);
    for (std::size_t k = 0; k < g.size(); ++k) {
        table[k * width] = g[k];
    }
    for (std::size_t k = 1; k < g.size(); ++k) {
        for (std::size_t m = 1; m <= std::min(k, orders); ++m) {
            // The window's oldest step. Steps must differ, since the update divides by far - h[k].
            const double far = h[k - m];
            table[k * width + m] =
                (far * table[k * width + m - 1] - h[k] * table[(k - 1) * width + m - 1]) / (far - h[k]);
        }
    }
    return table;
}

}  // namespace orvane::numerics
