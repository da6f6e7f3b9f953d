// Gradients, Jacobians, Hessians and derivatives at many points from C++.
#include <cmath>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "orvane.hpp"

namespace {

using namespace orvane;
using namespace orvane::PreciseDifferentiation;

// f(x, y, z) = exp(x y) + sin(z) y^2, counting the points it is asked for.
struct Sample {
    // points totals the points over all calls, while calls counts invocations of the function.
    std::size_t points = 0;
    std::size_t calls = 0;

    VectorFunction function() {
        return [this](const double* p, double* values, std::size_t count) {
            ++calls;
            points += count;
            // Each point takes three coordinates, so p moves by 3, and each point yields one
            // value.
            for (std::size_t c = 0; c < count; ++c, p += 3) {
                values[c] = std::exp(p[0] * p[1]) + std::sin(p[2]) * p[1] * p[1];
            }
        };
    }
};

const std::vector<double> x{0.5, -1.5, 2.0};

TEST(Multivariate, GradientAndHessianMatchTheFormulas) {
    const double e = std::exp(x[0] * x[1]);
    // The gradient is (y e^(xy), x e^(xy) + 2 y sin z, y^2 cos z).
    const std::vector<double> gradient_exact{x[1] * e, x[0] * e + 2 * std::sin(x[2]) * x[1], std::cos(x[2]) * x[1] * x[1]};
    Sample sample;
    const ArrayEstimate g = gradient(sample.function(), x, {});
    ASSERT_EQ(g.value.size(), 3U);
    EXPECT_EQ(g.evaluations, static_cast<std::int64_t>(sample.points));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(g.value[i], gradient_exact[i], 1e-12) << i;
        // The reported error must bound each component's actual error.
        EXPECT_LE(std::fabs(g.value[i] - gradient_exact[i]), g.error[i]) << i;
        EXPECT_EQ(g.shortfall[i], Shortfall::none);
    }
    // Only the upper triangle is meaningful. The zeros below it are never read, because the index
    // uses min and max.
    const std::vector<double> hessian_exact{
        x[1] * x[1] * e, (1 + x[0] * x[1]) * e, 0.0,
        0.0, x[0] * x[0] * e + 2 * std::sin(x[2]), 2 * std::cos(x[2]) * x[1],
        0.0, 0.0, -std::sin(x[2]) * x[1] * x[1]};
    // The temporary Sample lives until the end of the full expression, so the this captured by its
    // function is valid throughout the call.
    const ArrayEstimate h = hessian(Sample().function(), x, {});
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            // For example, i = 2 and j = 0 read index 0 * 3 + 2, the mixed x-z derivative, which
            // is 0.
            const double exact = hessian_exact[std::min(i, j) * 3 + std::max(i, j)];
            EXPECT_NEAR(h.value[i * 3 + j], exact, 1e-9) << i << j;
            // Exact equality: the returned Hessian must be symmetric bit for bit.
            EXPECT_EQ(h.value[i * 3 + j], h.value[j * 3 + i]);
            EXPECT_EQ(h.shortfall[i * 3 + j], Shortfall::none) << i << j;
        }
    }
}

TEST(Multivariate, BatchedCallsGiveTheSameResultInFewCalls) {
    Sample one;
    Sample many;
    ArrayOptions batched;
    // With batching and 8 steps per batch, the same points arrive in fewer calls.
    batched.batched = true;
    batched.steps_per_batch = 8;
    const ArrayEstimate a = hessian(one.function(), x, {});
    const ArrayEstimate b = hessian(many.function(), x, batched);
    for (std::size_t e = 0; e < a.value.size(); ++e) {
        EXPECT_NEAR(a.value[e], b.value[e], 1e-9) << e;
    }
    // Fewer than 10 batched calls, against more than five times as many unbatched.
    EXPECT_LT(many.calls, 10U);
    EXPECT_GT(one.calls, 5 * many.calls);
}

TEST(Multivariate, JacobianRowsShareTheirColumnsPoints) {
    // f(x, y) = (x y, x + y, sin x): one column's points serve all three rows.
    std::size_t points = 0;
    const VectorFunction f = [&](const double* p, double* values, std::size_t count) {
        // Each point has two inputs and three outputs, so p moves by 2 and values by 3.
        for (std::size_t c = 0; c < count; ++c, p += 2, values += 3) {
            ++points;
            values[0] = p[0] * p[1];
            values[1] = p[0] + p[1];
            values[2] = std::sin(p[0]);
        }
    };
    const std::vector<double> at{0.3, 2.0};
    // The third argument is f at the point (0.3 * 2, 0.3 + 2, sin 0.3), which is passed in rather
    // than computed.
    const ArrayEstimate j = jacobian(f, at, {0.6, 2.3, std::sin(0.3)}, {});
    // Row-major 3 by 2: the rows are (y, x) = (2, 0.3), then (1, 1), then (cos 0.3, 0).
    const std::vector<double> exact{2.0, 0.3, 1.0, 1.0, std::cos(0.3), 0.0};
    for (std::size_t e = 0; e < exact.size(); ++e) {
        EXPECT_NEAR(j.value[e], exact[e], 1e-13) << e;
        EXPECT_EQ(j.shortfall[e], Shortfall::none) << e;
    }
    // The value passed in counts as one evaluation on top of the points f was actually called at.
    EXPECT_EQ(j.evaluations, static_cast<std::int64_t>(points) + 1);
    // Under 50 points for two columns, since each column's points serve all three rows.
    EXPECT_LT(points, 2U * 25U);
}

TEST(Multivariate, WorkStaysWithinTheBudget) {
    Sample sample;
    ArrayOptions tight;
    // A budget of 30 is too small for a full Hessian. Some entries must report Shortfall::budget,
    // while the count still matches the points used.
    tight.max_evaluations = 30;
    const ArrayEstimate h = hessian(sample.function(), x, tight);
    EXPECT_LE(h.evaluations, 30);
    EXPECT_EQ(h.evaluations, static_cast<std::int64_t>(sample.points));
    EXPECT_NE(std::count(h.shortfall.begin(), h.shortfall.end(), Shortfall::budget), 0);
}

TEST(Multivariate, DerivativesAtManyPointsAreThoseAtEach) {
    const BatchFunction f = [](const double* p, double* values, std::size_t count) {
        for (std::size_t c = 0; c < count; ++c) {
            values[c] = std::sin(p[c]);
        }
    };
    // 1.0 appears twice and 1e-8 lies near 0, so repeated and near-zero points are both covered.
    const std::vector<double> points{0.0, 1.0, -3.0, 1e-8, 1.0};
    ArrayOptions batched;
    batched.batched = true;
    batched.steps_per_batch = 8;
    const ArrayEstimate d = derivatives(f, points, 2, Direction::both, batched);
    for (std::size_t p = 0; p < points.size(); ++p) {
        Options one;
        one.steps_per_batch = 8;
        const Estimate alone = derivative(f, points[p], 2, Direction::both, one);
        // Exact equality: each batched result must match a single-point call made with the same
        // steps_per_batch.
        EXPECT_EQ(d.value[p], alone.value) << p;
        EXPECT_EQ(d.error[p], alone.error) << p;
    }
}

TEST(Multivariate, BadArgumentsAreRefusedBeforeAnyEvaluation) {
    Sample sample;
    const VectorFunction f = sample.function();
    // The cases are an empty point, a NaN coordinate, a zero budget and an order of 21.
    EXPECT_THROW(gradient(f, {}, {}), InvalidArgument);
    EXPECT_THROW(hessian(f, {1.0, NAN, 0.0}, {}), InvalidArgument);
    ArrayOptions zero;
    zero.max_evaluations = 0;
    EXPECT_THROW(gradient(f, x, zero), InvalidArgument);
    EXPECT_THROW(derivatives(f, {1.0}, 21, Direction::both, {}), InvalidArgument);
    // No point was requested by any of the refused calls.
    EXPECT_EQ(sample.points, 0U);
}

}  // namespace
