#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace orvane::PreciseIntegration::detail {

// Wynn's epsilon algorithm on the sums of successive levels of refinement,
// as QUADPACK's integrators use it (Piessens, de Doncker-Kapenga, Ueberhuber
// and Kahaner, 1983): each new sum extends the table, whose newest entry in
// the even column that moved least is the extrapolated limit. Its error is
// the spread of the last four limits (at least 5 eps of the value), which
// tells a settled limit from a lucky one better than the table's own
// differences; it assumes the sums converge like a point singularity's.
class EpsilonTable {
public:
    struct Limit {
        double value;
        double error;  // infinite until three limits came before it
    };

    // The extrapolated limit after `sum`, the newest level's.
    Limit add(double sum);

private:
    double newest_limit() const;

    std::vector<double> sequence_;
    std::array<double, 3> last_{};
    std::size_t limits_ = 0;
};

}  // namespace orvane::PreciseIntegration::detail
