/*
 * Builds the epsilon table one column at a time from the newest column and the one before it, and
 * returns every column.
 */
#include "numerics/wynn_epsilon.hpp"

#include "numerics/constants.hpp"

namespace orvane::numerics {

std::vector<std::vector<double>> wynn_epsilon(const std::vector<double>& s, std::size_t last) {
    std::vector<std::vector<double>> columns{s};
    std::vector<double> before(s.size() + 1, 0.0);  // eps_{-1}
    for (std::size_t c = 0; c < last && columns.back().size() > 1; ++c) {
        const std::vector<double>& current = columns.back();
        std::vector<double> next(current.size() - 1);
        for (std::size_t n = 0; n < next.size(); ++n) {
            const double step = current[n + 1] - current[n];
            next[n] = before[n + 1] + (step != 0.0 ? 1.0 / step : inf);
        }
        // Copied before push_back, which may reallocate columns and leave the reference current
        // dangling.
        before = current;
        columns.push_back(std::move(next));
    }
    return columns;
}

}  // namespace orvane::numerics
