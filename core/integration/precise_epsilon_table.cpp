#include "integration/precise_epsilon_table.hpp"

#include <algorithm>
#include <cmath>

#include "numerics/constants.hpp"
#include "numerics/wynn_epsilon.hpp"

namespace orvane::PreciseIntegration::detail {

namespace {

using numerics::eps;
using numerics::inf;

// The table keeps this many sums of successive levels, as the book does.
constexpr std::size_t epsilon_table_size = 50;

}  // namespace

EpsilonTable::Limit EpsilonTable::add(double sum) {
    if (sequence_.size() == epsilon_table_size) {
        sequence_.erase(sequence_.begin());
    }
    sequence_.push_back(sum);
    if (sequence_.size() < 3) {
        return {sum, inf};
    }
    const double value = newest_limit();
    // The spread of the last limits, not the table's own differences: it
    // is what tells a settled limit from a lucky one.
    double error = inf;
    if (limits_ > 0) {
        // Fewer than three earlier limits count as many times as three would.
        double spread = 0.0;
        for (std::size_t i = 0; i < limits_; ++i) {
            spread += std::fabs(value - last_[i]);
        }
        error = spread * 3.0 / static_cast<double>(limits_);
    }
    if (limits_ == 3) {
        last_[0] = last_[1];
        last_[1] = last_[2];
        last_[2] = value;
    } else {
        last_[limits_++] = value;
    }
    return {value, std::max(error, 50.0 * eps * std::fabs(value))};
}

double EpsilonTable::newest_limit() const {
    const std::vector<std::vector<double>> columns = numerics::wynn_epsilon(sequence_, sequence_.size() - 1);
    double best = sequence_.back();
    double best_change = inf;
    for (std::size_t column = 1; column < columns.size(); ++column) {
        const std::vector<double>& current = columns[column - 1];
        for (std::size_t j = 0; j + 1 < current.size(); ++j) {
            if (std::fabs(current[j + 1] - current[j]) <= eps * std::max(std::fabs(current[j]), std::fabs(current[j + 1]))) {
                // Entries equal to rounding: the column has converged, and
                // the next would divide rounding errors.
                if (column % 2 == 1 && j + 2 == current.size()) {
                    return current.back();
                }
                return best;
            }
        }
        if (column % 2 == 0) {
            const std::vector<double>& next = columns[column];
            const double newest = next.back();
            double change = std::fabs(newest - columns[column - 2].back());
            if (next.size() >= 2) {
                change += std::fabs(newest - next[next.size() - 2]);
            }
            if (change < best_change) {
                best = newest;
                best_change = change;
            }
        }
    }
    return best;
}

}  // namespace orvane::PreciseIntegration::detail
