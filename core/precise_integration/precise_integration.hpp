#pragma once

#include <cstdint>
#include <vector>

#include "batch_function.hpp"
#include "estimate.hpp"

namespace orvane::PreciseIntegration {

struct Options {
    double rtol = 1e-10;
    double atol = 0.0;
    std::int64_t max_evaluations = 1'000'000;
};

// The integral of f over [a, b] (either may be infinite; a > b gives the
// negated integral), taken piece by piece between the interior breakpoints
// `points`. f is never evaluated at a, b, a breakpoint or an infinite point.
Estimate integral(const BatchFunction& f, double a, double b, const std::vector<double>& points,
                  const Options& options);

}  // namespace orvane::PreciseIntegration
