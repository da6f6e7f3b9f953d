#include "precise_integration/precise_integration.hpp"

#include <limits>

namespace orvane::PreciseIntegration {

// Placeholder until the adaptive rule lands: the plumbing's smoke test.
Estimate integral(const BatchFunction& f, double a, double b, const std::vector<double>& /*points*/,
                  const Options& /*options*/) {
    const double mid = a * 0.5 + b * 0.5;
    double value = 0.0;
    f(&mid, &value, 1);
    return {value * (b - a), std::numeric_limits<double>::infinity(), 1, Shortfall::none};
}

}  // namespace orvane::PreciseIntegration
