/*
 * Computes the line from the means and the centred sums sxx and sxy, reading y at the indices of
 * x.
 */
#include "numerics/least_squares.hpp"

#include <cstddef>

namespace orvane::numerics {

Line fit_line(const std::vector<double>& x, const std::vector<double>& y) {
    const auto n = static_cast<double>(x.size());
    double mx = 0.0;
    double my = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // With no points the loop never runs, so no division by n = 0 is made and both means stay
        // 0.
        mx += x[i] / n;
        my += y[i] / n;
    }
    double sxx = 0.0;
    double sxy = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    const double slope = sxx > 0.0 ? sxy / sxx : 0.0;
    return {my - slope * mx, slope};
}

}  // namespace orvane::numerics
