/*
 * Detects an oscillating infinite tail. For each piece whose map is not the identity, its
 * intervals' integrals are put in order of lower end, and the sign changes between neighbours are
 * counted.
 */
#include "integration/precise_oscillation.hpp"

#include <algorithm>
#include <utility>

namespace orvane::PreciseIntegration::detail {

bool oscillating_tail(const std::vector<Interval>& pool, const std::vector<Piece>& pieces) {
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        if (pieces[p].map == Map::identity) {
            continue;
        }
        std::vector<std::pair<double, double>> values;  // (lo, integral)
        for (const Interval& interval : pool) {
            // Zero integrals are skipped, so they neither start nor break a run of one sign.
            if (interval.piece == p && interval.value != 0.0) {
                values.emplace_back(interval.lo, interval.value);
            }
        }
        std::sort(values.begin(), values.end());
        int changes = 0;
        for (std::size_t i = 1; i < values.size(); ++i) {
            changes += static_cast<int>((values[i].second < 0.0) != (values[i - 1].second < 0.0));
        }
        if (changes >= oscillating_sign_changes) {
            return true;
        }
    }
    return false;
}

}  // namespace orvane::PreciseIntegration::detail
