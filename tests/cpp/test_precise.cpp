// The precise tier from C++: batches of points in, an Estimate out.
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "orvane.hpp"

namespace {

using namespace orvane;

TEST(PreciseIntegration, ConstantIsExactAndEndpointsAreNeverEvaluated) {
    std::vector<double> points;
    const BatchFunction two = [&points](const double* x, double* y, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            points.push_back(x[i]);
            y[i] = 2.0;
        }
    };
    const Estimate estimate = PreciseIntegration::integral(two, 0.0, 3.0, {}, {});
    EXPECT_NEAR(estimate.value, 6.0, 1e-13);
    EXPECT_TRUE(estimate.converged());
    EXPECT_EQ(estimate.evaluations, static_cast<std::int64_t>(points.size()));
    for (double x : points) {
        EXPECT_GT(x, 0.0);
        EXPECT_LT(x, 3.0);
    }
}

TEST(PreciseIntegration, TheFunctionsOwnExceptionReachesTheCaller) {
    struct Stop {};
    const BatchFunction fails = [](const double*, double*, std::size_t) { throw Stop{}; };
    EXPECT_THROW(PreciseIntegration::integral(fails, 0.0, 1.0, {}, {}), Stop);
}

}  // namespace
