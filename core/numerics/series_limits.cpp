#include "numerics/series_limits.hpp"

#include <algorithm>
#include <cmath>

#include "numerics/compensated_sum.hpp"
#include "numerics/levin.hpp"
#include "numerics/wynn_epsilon.hpp"

namespace orvane::numerics {

namespace {

// Past these many partial sums the transformations amplify the rounding of
// the sums more than they gain; epsilon's stable rhombus rule goes further,
// which a sum of several geometric parts (sin k / k) needs.
constexpr std::size_t levin_window = 41;
constexpr std::size_t epsilon_window = 81;

// The first partial sums, compensated, with the largest |s_i| among them.
std::vector<double> first_partial_sums(const std::vector<double>& terms, std::size_t window, double& largest) {
    const std::size_t count = std::min(window, terms.size());
    std::vector<double> sums(count);
    CompensatedSum sum;
    largest = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        sum.add(terms[i]);
        sums[i] = sum.value();
        largest = std::max(largest, std::fabs(sums[i]));
    }
    return sums;
}

// The entry of a sequence of estimates whose two differences from its
// predecessors are smallest; their larger one, at least its entry of
// `floors`, is its error.
SeriesLimit best_settled(const std::vector<double>& estimates, const std::vector<double>& floors) {
    SeriesLimit best;
    for (std::size_t i = 2; i < estimates.size(); ++i) {
        const double error = std::max({std::fabs(estimates[i] - estimates[i - 1]),
                                       std::fabs(estimates[i - 1] - estimates[i - 2]), floors[i]});
        if (std::isfinite(estimates[i]) && error < best.error) {
            best = {estimates[i], error};
        }
    }
    return best;
}

SeriesLimit levin_limit(const std::vector<double>& terms, bool u) {
    double largest = 0.0;
    const std::vector<double> sums = first_partial_sums(terms, levin_window, largest);
    std::vector<double> omega(sums.size());
    for (std::size_t i = 0; i < sums.size(); ++i) {
        omega[i] = u ? (1.0 + static_cast<double>(i)) * terms[i] : terms[i];
    }
    std::vector<double> estimates;
    std::vector<double> floors;
    for (std::size_t k = 1; k < sums.size(); ++k) {
        const LevinValue entry = levin_with_gain(sums, omega, 0, k);
        estimates.push_back(entry.value);
        // The sums' rounding as the weights amplify it (most on power laws).
        floors.push_back(std::max(4.0, entry.gain) * eps * largest);
    }
    return best_settled(estimates, floors);
}

}  // namespace

SeriesLimit levin_t_limit(const std::vector<double>& terms) { return levin_limit(terms, false); }

SeriesLimit levin_u_limit(const std::vector<double>& terms) { return levin_limit(terms, true); }

SeriesLimit epsilon_limit(const std::vector<double>& terms) {
    double largest = 0.0;
    const std::vector<double> sums = first_partial_sums(terms, epsilon_window, largest);
    const std::vector<std::vector<double>> columns = wynn_epsilon(sums, sums.size() - 1);
    // The newest entry of each even column, which uses the newest sums.
    std::vector<double> estimates;
    for (std::size_t c = 0; c < columns.size(); c += 2) {
        estimates.push_back(columns[c].back());
    }
    return best_settled(estimates, std::vector<double>(estimates.size(), 4.0 * eps * largest));
}

}  // namespace orvane::numerics
