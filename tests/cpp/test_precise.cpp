// The precise tier from C++: batches of points in, values with error
// estimates out, and what is refused before the function is called.
// Derivatives have their own file, test_precise_differentiation.cpp.
#include <cmath>
#include <cstddef>

#include "support.hpp"

namespace {

using namespace orvane;

double exp1(double x) { return std::exp(x); }

// Reference value for the integral of exp over [0, 1], which is e - 1, about 1.71828.
const double e = std::exp(1.0);

TEST(PreciseIntegration, ValueWithinItsErrorAndEndsNeverEvaluated) {
    Recorder exp{exp1, {}};
    const Estimate estimate = PreciseIntegration::integral(exp.batch(), 0.0, 1.0, {}, {});
    EXPECT_TRUE(estimate.converged());
    EXPECT_NEAR(estimate.value, e - 1.0, 1e-14);
    // The bound is relative to the true value, so the reported error must stay under about
    // 1.7e-10.
    EXPECT_LE(estimate.error, 1e-10 * (e - 1.0));
    // Every point the function was asked for must be counted in the estimate, and no more.
    EXPECT_EQ(estimate.evaluations, static_cast<std::int64_t>(exp.points.size()));
    // Each point must lie strictly inside (0, 1), so the integration rule never evaluates at an
    // endpoint.
    for (double x : exp.points) {
        EXPECT_GT(x, 0.0);
        EXPECT_LT(x, 1.0);
    }
}

TEST(PreciseLimits, SincAtZeroWithItsSides) {
    Recorder sinc{[](double t) { return std::sin(t) / t; }, {}};
    // Direction::both asks for the two one-sided limits as well as the two-sided one.
    const PreciseLimits::Limit limit =
        PreciseLimits::limit(sinc.batch(), 0.0, Direction::both, {});
    EXPECT_TRUE(limit.limit.exists);
    EXPECT_NEAR(limit.limit.estimate.value, 1.0, 1e-12);
    // ASSERT stops the test before left or right is dereferenced if either side is absent.
    ASSERT_TRUE(limit.left && limit.right);
    EXPECT_NEAR(limit.left->estimate.value, 1.0, 1e-12);
    // sin(t)/t at t = 0 is 0/0, so the limit must be found without ever sampling the point itself.
    for (double t : sinc.points) EXPECT_NE(t, 0.0);
}

TEST(PreciseSeries, TaylorOfExp) {
    Recorder exp{exp1, {}};
    const PreciseSeries::Taylor taylor = PreciseSeries::taylor(exp.batch(), 0.0, 6, {});
    ASSERT_EQ(taylor.coefficients.size(), 6u);
    ASSERT_EQ(taylor.errors.size(), 6u);
    double factorial = 1.0;
    for (std::size_t k = 0; k < 6; ++k) {
        // The running product stays 1 for k = 0 and k = 1 and then gives k!, so k = 5 checks 1/120
        // with tolerance 1e-6/120.
        factorial *= k > 0 ? static_cast<double>(k) : 1.0;
        EXPECT_NEAR(taylor.coefficients[k], 1.0 / factorial, 1e-6 / factorial) << "k = " << k;
    }
}

TEST(PreciseErrors, ArgumentsAreRefusedBeforeTheFirstEvaluation) {
    // Each refusal pairs a label, a call that must throw and the message it must carry.
    const Refusal<BatchFunction> refusals[] = {
        {"integral over [nan, 1]",
         [](const BatchFunction& f) { PreciseIntegration::integral(f, NAN, 1.0, {}, {}); },
         "the bounds a and b must not be NaN"},
        {"limit at nan",
         [](const BatchFunction& f) { PreciseLimits::limit(f, NAN, Direction::both, {}); },
         "x must not be NaN"},
        {"taylor of 0 terms", [](const BatchFunction& f) { PreciseSeries::taylor(f, 0.0, 0, {}); },
         "n must be between 1 and 128"},
    };
    expect_refused_before_evaluation(refusals, &Recorder::batch);
}

TEST(PreciseErrors, TheFunctionsOwnExceptionReachesTheCaller) {
    struct Stop {};
    // Stop is a local type, so catching it shows the function's own exception reaches the caller
    // unchanged.
    const BatchFunction fails = [](const double*, double*, std::size_t) { throw Stop{}; };
    EXPECT_THROW(PreciseIntegration::integral(fails, 0.0, 1.0, {}, {}), Stop);
    EXPECT_THROW(PreciseSeries::taylor(fails, 0.0, 4, {}), Stop);
}

}  // namespace
