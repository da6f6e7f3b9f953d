// orvane::PreciseDifferentiation from C++: Fornberg's weights and a derivative with its error.
#include <cmath>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "orvane.hpp"

namespace {

using namespace orvane;

// ASSERT on the sizes first keeps the indexing below in range.
void expect_weights(const std::vector<double>& found, const std::vector<double>& expected) {
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(found[i], expected[i], 1e-14) << "weight " << i;
    }
}

TEST(FiniteDifferenceWeights, TextbookStencils) {
    using PreciseDifferentiation::finite_difference_weights;
    // f'' on five equispaced points, f' one-sided on three, f at a midpoint by interpolation.
    expect_weights(finite_difference_weights({-2, -1, 0, 1, 2}, 0.0, 2), {-1.0 / 12, 4.0 / 3, -2.5, 4.0 / 3, -1.0 / 12});
    // One-sided weights give f'(0) ≈ -1.5 f(0) + 2 f(1) - 0.5 f(2).
    expect_weights(finite_difference_weights({0, 1, 2}, 0.0, 1), {-1.5, 2.0, -0.5});
    // Order 0 at 0.5 is linear interpolation, the mean of the two values.
    expect_weights(finite_difference_weights({0, 1}, 0.5, 0), {0.5, 0.5});
    // The power-of-two stencil the derivative uses: exact on 1, x, ..., x^3 (and x^4 by symmetry).
    const std::vector<double> points{1, -1, 2, -2};
    const std::vector<double> w = finite_difference_weights(points, 0.0, 3);
    // Weights for a third derivative must give sum w_i x_i^k equal to 3! = 6 for k = 3 and 0 for
    // every other degree up to 4. Degree 4 vanishes because the points come in ± pairs.
    for (int degree = 0; degree <= 4; ++degree) {
        double sum = 0.0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            sum += w[i] * std::pow(points[i], degree);
        }
        EXPECT_NEAR(sum, degree == 3 ? 6.0 : 0.0, 1e-13) << "degree " << degree;
    }
}

TEST(FiniteDifferenceWeights, TooFewOrRepeatedPointsAreRefused) {
    using PreciseDifferentiation::finite_difference_weights;
    // Two points cannot give a second derivative, and a repeated point (1 twice) is refused too.
    EXPECT_THROW(finite_difference_weights({0, 1}, 0.0, 2), InvalidArgument);
    EXPECT_THROW(finite_difference_weights({0, 1, 1}, 0.0, 1), InvalidArgument);
}

TEST(PreciseDifferentiation, FourthDerivativeOfSineWithItsError) {
    std::size_t evaluations = 0;
    const BatchFunction sine = [&evaluations](const double* x, double* y, std::size_t n) {
        evaluations += n;
        for (std::size_t i = 0; i < n; ++i) {
            y[i] = std::sin(x[i]);
        }
    };
    const Estimate e = PreciseDifferentiation::derivative(sine, 1.0, 4, Direction::both, {});
    // The fourth derivative of sin is sin, so the true error must fall within the reported one.
    EXPECT_LE(std::fabs(e.value - std::sin(1.0)), e.error);
    EXPECT_LT(e.error, 1e-6);
    // evaluations sums n over every batch, so this compares total points, not calls.
    EXPECT_EQ(e.evaluations, static_cast<std::int64_t>(evaluations));
}

TEST(PreciseDifferentiation, BadArgumentsAreRefusedBeforeAnyEvaluation) {
    // FAIL records a failure if any refused call ever reaches the function.
    const BatchFunction never = [](const double*, double*, std::size_t) { FAIL() << "evaluated"; };
    PreciseDifferentiation::Options no_budget;
    no_budget.max_evaluations = 0;
    // A negative order, a NaN point and a zero budget are each refused.
    EXPECT_THROW(PreciseDifferentiation::derivative(never, 1.0, -1, Direction::both, {}), InvalidArgument);
    EXPECT_THROW(PreciseDifferentiation::derivative(never, NAN, 1, Direction::left, {}), InvalidArgument);
    EXPECT_THROW(PreciseDifferentiation::derivative(never, 1.0, 1, Direction::right, no_budget), InvalidArgument);
}

}  // namespace
