#pragma once

#include <vector>

#include "numerics/constants.hpp"

// The limit of the partial sums of terms a_0, a_1, ... by a sequence
// transformation, with an error estimate: the order (or even column) whose
// value differs least from its two predecessors, the larger difference
// being its error (at least 4 eps times the largest partial sum used, and
// for Levin's at least that rounding as its weights amplify it, which
// dominates on terms that fall like a power). Only
// the first 41 partial sums are used by Levin's, 81 by Wynn's: past them the
// transformations amplify the rounding of the sums more than they gain.
//
// - levin_t_limit: Levin's t transformation, remainder estimates a_i
//   (alternating and linearly converging terms);
// - levin_u_limit: Levin's u transformation, (1 + i) a_i (terms that fall
//   like a power of i);
// - epsilon_limit: Wynn's epsilon algorithm (alternating and linearly
//   converging terms).
// The remainder estimates come from the terms themselves, not from
// differences of partial sums, which would lose the digits the sums have
// over the terms. See levin.hpp and wynn_epsilon.hpp for the methods, their
// references and where they fail; the error estimate is no bound.
namespace orvane::numerics {

struct SeriesLimit {
    double value = nan;
    double error = inf;  // infinite when no order could be formed
};

SeriesLimit levin_t_limit(const std::vector<double>& terms);
SeriesLimit levin_u_limit(const std::vector<double>& terms);
SeriesLimit epsilon_limit(const std::vector<double>& terms);

}  // namespace orvane::numerics
