// Cubature from C++: the rule's exactness, regions given by functions, and
// what is refused before the function is called.
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

#include "support.hpp"

namespace {

using namespace orvane;
using PreciseCubature::Limit;

// f of a point, counted and checked to lie strictly inside the unit box's image.
struct Points {
    // Number of coordinates per point: point j of a batch starts at x + j * d.
    std::size_t d;
    std::function<double(const double*)> f;
    // Counts points, not batch calls, because it grows once per j.
    std::int64_t calls = 0;

    // The lambda captures this, so the Points object must outlive every use of the returned
    // function.
    VectorBatchFunction batch() {
        return [this](const double* x, double* y, std::size_t n) {
            for (std::size_t j = 0; j < n; ++j) {
                ++calls;
                y[j] = f(x + j * d);
            }
        };
    }
};

// Wraps each number as a constant Limit whose function is left empty.
std::vector<Limit> numbers(std::vector<double> values) {
    std::vector<Limit> limits;
    for (double v : values) limits.push_back({v, {}});
    return limits;
}

// A monomial is a product of one-variable powers, so over a box its integral is the product of
// each (b^(k+1) - a^(k+1)) / (k+1). For example, on [-0.5, 1.5], k = 0 gives 2 and k = 1 gives
// (2.25 - 0.25) / 2 = 1.
double monomial_integral(const std::vector<int>& powers, double a, double b) {
    double total = 1.0;
    for (int k : powers) total *= (std::pow(b, k + 1) - std::pow(a, k + 1)) / (k + 1);
    return total;
}

// The first step (the budget allows no more), on a box that is not the unit
// cube, is exact up to the rule's degree: 22 in each variable for the
// Gauss-Kronrod product (d = 2, 3), 7 for the Genz-Malik rule (d >= 4),
// which is not exact beyond.
TEST(PreciseCubature, FirstStepIsExactToTheRulesDegree) {
    // The 2- and 3-dimensional cases keep each power at or below 22. The 4- and 5-dimensional ones
    // have total degree 7, such as 1 + 2 + 0 + 4.
    const std::vector<std::vector<int>> exact = {{22, 20}, {7, 0}, {22, 2, 13}, {1, 2, 0, 4}, {0, 2, 2, 2, 1}};
    // Each of these has total degree 8, one past the Genz-Malik rule's degree.
    const std::vector<std::vector<int>> inexact = {{8, 0, 0, 0}, {4, 4, 0, 0}, {2, 2, 4, 0, 0}};
    // Pointers to the two sets let cases == &exact tell which expectation applies.
    for (const auto* cases : {&exact, &inexact}) {
        for (const std::vector<int>& powers : *cases) {
            const std::size_t d = powers.size();
            // powers and d are captured by reference, which holds because monomial is used only
            // within this iteration.
            Points monomial{d, [&](const double* x) {
                                double value = 1.0;
                                for (std::size_t k = 0; k < d; ++k) value *= std::pow(x[k], powers[k]);
                                return value;
                            }};
            // The third field caps the budget at exactly the first step's evaluations, so no
            // subdivision can follow.
            const PreciseCubature::Options options{1e-8, 0.0, PreciseCubature::first_step_evaluations(d)};
            const Estimate estimate = PreciseCubature::cubature(monomial.batch(), numbers(std::vector<double>(d, -0.5)),
                                                                numbers(std::vector<double>(d, 1.5)), options);
            // Spending the whole budget confirms that the first step, and only it, ran.
            EXPECT_EQ(estimate.evaluations, options.max_evaluations);
            const double truth = monomial_integral(powers, -0.5, 1.5);
            if (cases == &exact) {
                EXPECT_NEAR(estimate.value, truth, 1e-12 * std::fabs(truth)) << d;
            } else {
                // The inexact cases must miss by more than 1e-10 relative, which shows the stated
                // degree is the limit of exactness.
                EXPECT_GT(std::fabs(estimate.value - truth), 1e-10 * std::fabs(truth)) << d;
            }
        }
    }
}

TEST(PreciseCubature, GaussianOverThePlaneAndHalfOfIt) {
    const double inf = std::numeric_limits<double>::infinity();
    Points gaussian{2, [](const double* x) { return std::exp(-x[0] * x[0] - x[1] * x[1]); }};
    // Infinite limits on both axes: the integral of exp(-x^2 - y^2) over the plane is pi, and over
    // x >= 0 it is pi/2.
    const Estimate plane = PreciseCubature::cubature(gaussian.batch(), numbers({-inf, -inf}), numbers({inf, inf}), {});
    EXPECT_TRUE(plane.converged());
    EXPECT_NEAR(plane.value, M_PI, 1e-8 * M_PI);
    // The reported error must bound the actual error, not just be small.
    EXPECT_GE(plane.error, std::fabs(plane.value - M_PI));
    // Checked only here, because calls keeps growing across the second cubature on the same
    // object.
    EXPECT_EQ(plane.evaluations, gaussian.calls);
    const Estimate half = PreciseCubature::cubature(gaussian.batch(), numbers({0.0, -inf}), numbers({inf, inf}), {});
    EXPECT_NEAR(half.value, M_PI / 2.0, 1e-8 * M_PI);
}

// The triangle 0 <= y <= x <= 1 and the unit disk, by limits that are functions.
TEST(PreciseCubature, RegionsByFunctionsOfThePrecedingCoordinates) {
    Points exp_sum{2, [](const double* x) { return std::exp(x[0] + x[1]); }};
    const std::vector<Limit> lower = numbers({0.0, 0.0});
    std::vector<Limit> upper = numbers({1.0, 0.0});
    // The limit function gets the preceding coordinates, so y runs from 0 up to x[0].
    upper[1].function = [](const double* x) { return x[0]; };
    const Estimate triangle = PreciseCubature::cubature(exp_sum.batch(), lower, upper, {1e-12, 0.0, 1'000'000});
    const double e = std::exp(1.0);
    // Integrating e^x (e^x - 1) over [0, 1] gives (e^2 - 1)/2 - (e - 1) = (e - 1)^2 / 2.
    EXPECT_NEAR(triangle.value, 0.5 * (e - 1.0) * (e - 1.0), 1e-12);

    Points one{2, [](const double*) { return 1.0; }};
    std::vector<Limit> disk_lower = numbers({-1.0, 0.0});
    std::vector<Limit> disk_upper = numbers({1.0, 0.0});
    // At x = -1 or 1 both square roots are 0, so the region narrows to a point there and its area
    // is pi.
    disk_lower[1].function = [](const double* x) { return -std::sqrt(1.0 - x[0] * x[0]); };
    disk_upper[1].function = [](const double* x) { return std::sqrt(1.0 - x[0] * x[0]); };
    const Estimate disk = PreciseCubature::cubature(one.batch(), disk_lower, disk_upper, {1e-10, 0.0, 1'000'000});
    EXPECT_NEAR(disk.value, M_PI, 1e-9);
}

TEST(PreciseCubature, RefusedBeforeEvaluation) {
    Points one{2, [](const double*) { return 1.0; }};
    std::vector<Limit> first_function = numbers({0.0, 0.0});
    first_function[0].function = [](const double*) { return 1.0; };
    // Case i pairs lowers[i] with options[i]. The cases are one lower limit against two upper
    // ones, a function on the first coordinate, a NaN bound, a first option of -1 and a budget of
    // 16.
    const std::vector<std::vector<Limit>> lowers = {numbers({0.0}), first_function, numbers({NAN, 0.0}),
                                                    numbers({0.0, 0.0}), numbers({0.0, 0.0})};
    const std::vector<PreciseCubature::Options> options = {{}, {}, {}, {-1.0, 0.0, 1000}, {1e-8, 0.0, 16}};
    for (std::size_t i = 0; i < lowers.size(); ++i) {
        EXPECT_THROW(PreciseCubature::cubature(one.batch(), lowers[i], numbers({1.0, 1.0}), options[i]),
                     InvalidArgument)
            << i;
    }
    // One shared counter across all five cases shows that none of them called the function.
    EXPECT_EQ(one.calls, 0);
}

}  // namespace
