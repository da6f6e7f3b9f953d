#pragma once

#include <cstddef>
#include <vector>

#include "../numerics/constants.hpp"

// The estimates of one side's limit from its samples g at distances h (see
// precise.hpp): Richardson's, Wynn's and Levin's tables and the samples
// themselves, each entry with the error its neighbours imply.
namespace orvane::PreciseLimits::detail {

// One estimate from the tables, with its error and the last sample it uses.
struct Cell {
    double value = numerics::nan;
    double error = numerics::inf;
    std::size_t end = 0;
};

// The best cell ending at each sample, taken in order of the walk: once a
// firm cell is kept, a better one replaces it only if they agree within
// both errors. Cancellation can make samples smooth again (sqrt(9 + t^2)
// rounds to 3, and the values to a constant 0; cos t rounds to 1, and the
// values grow like 1/t^2), and such samples contradict the firm estimate
// from before the noise. `farther` holds samples farther out than g[0],
// farthest first, for a run of equal samples that begins where the walk
// has too few samples before it to show how the run was reached.
Cell best_cell(const std::vector<double>& h, const std::vector<double>& g, const std::vector<double>& farther);

// Where the run of samples equal to g[last] that ends at g[last] begins.
std::size_t run_start(const std::vector<double>& g, std::size_t last);

// Whether a cell's error is far below the steps of the samples where it
// ends (a thousandth of the largest of the last four), as it is where an
// expansion fits them, and as it is not where it fits noise or an
// oscillation squeezed towards its limit by chance.
bool is_firm(const Cell& cell, const std::vector<double>& g);

// The largest |g_i| for i = first .. last.
double largest_magnitude(const std::vector<double>& g, std::size_t first, std::size_t last);

inline int sign_of(double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

}  // namespace orvane::PreciseLimits::detail
