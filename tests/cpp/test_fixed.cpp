// The fixed subsystems from C++: evaluation order, values, and what is
// refused before the function is called.
#include <cmath>
#include <vector>

#include "support.hpp"

namespace {

using namespace orvane;

const double e = std::exp(1.0);

// With h = 0.5 the routine calls f at x + h = 2.5 before x - h = 1.5 and divides by 2h = 1
// exactly, so the quotient is 12.25: the true 12 plus the central error h^2 f''' / 6 = 0.25.
TEST(Differentiation, CentralDifferenceEvaluatesRightThenLeft) {
    Recorder cube{[](double x) { return x * x * x; }, {}};
    const double d = Differentiation::first_derivative(cube.real(), 2.0, 0.5);
    EXPECT_EQ(cube.points, (std::vector<double>{2.5, 1.5}));
    EXPECT_EQ(d, (2.5 * 2.5 * 2.5 - 1.5 * 1.5 * 1.5) / 1.0);
}

TEST(Integration, RulesOnExp) {
    const auto f = [](double x) { return std::exp(x); };
    EXPECT_NEAR(Integration::gauss_legendre(f, 0.0, 1.0, 10), e - 1.0, 1e-14);
    EXPECT_NEAR(Integration::quad(f, 0.0, 1.0, 1e-10, 50), e - 1.0, 1e-10);
    EXPECT_NEAR(Integration::romberg(f, 0.0, 1.0, 20, 1e-12), e - 1.0, 1e-12);
    // Bit-equal results show that the name "gauss" reaches the same rule with the same count.
    EXPECT_EQ(Integration::integrate(f, 0.0, 1.0, "gauss", 7), Integration::gauss_legendre(f, 0.0, 1.0, 7));
    // Reversed limits give the negated value.
    EXPECT_DOUBLE_EQ(Integration::simpson(f, 1.0, 0.0, 10), -Integration::simpson(f, 0.0, 1.0, 10));
}

TEST(Limits, FoundAndNotFound) {
    const Limits::LimitResult sinc =
        Limits::limit([](double t) { return std::sin(t) / t; }, 0.0, Limits::Direction::Both, 1e-10);
    EXPECT_TRUE(sinc.exists);
    EXPECT_NEAR(sinc.value, 1.0, 1e-12);

    const auto sign = [](double t) { return std::abs(t) / t; };
    EXPECT_EQ(Limits::limit_value(sign, 0.0, Limits::Direction::Left, 1e-10), -1.0);
    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the type; |t| /
    // t is -1 from the left and 1 from the right, so no two-sided limit exists.
    EXPECT_THROW(
        try { Limits::limit_value(sign, 0.0, Limits::Direction::Both, 1e-10); } catch (const RuntimeError& error) {
            EXPECT_STREQ(error.what(), "Limit does not exist");
            throw;
        },
        RuntimeError);
    // The limit at infinity is the ratio of the leading coefficients, 2 / 1.
    EXPECT_NEAR(Limits::limit_inf([](double x) { return (2 * x + 1) / (x + 3); }, true, 1e-10).value, 2.0, 1e-12);
}

TEST(Series, TaylorOfExpAndItsPolynomial) {
    // Coefficient k of exp about 0 is 1 / k!, and the tolerance of 1e-5 is far looser than the
    // ones for the rules above.
    const std::vector<double> c = Series::taylor([](double x) { return std::exp(x); }, 0.0, 5, 1e-3);
    ASSERT_EQ(c.size(), 5u);
    const double exact[] = {1.0, 1.0, 1.0 / 2, 1.0 / 6, 1.0 / 24};
    for (std::size_t k = 0; k < c.size(); ++k) EXPECT_NEAR(c[k], exact[k], 1e-5) << "k = " << k;
    const Series::PowerSeries series(c, 0.0);
    // Exact equality: the series object and the free function must evaluate the coefficients the
    // same way.
    EXPECT_EQ(series.evaluate(0.3), Series::taylor_eval_with_coeffs(c, 0.0, 0.3));
}

TEST(Errors, ArgumentsAreRefusedBeforeTheFirstEvaluation) {
    const Refusal<RealFunction> refusals[] = {
        {"first_derivative h = 0", [](const RealFunction& f) { Differentiation::first_derivative(f, 1.0, 0.0); },
         "Step size h must be positive"},
        {"nth_derivative n = -1", [](const RealFunction& f) { Differentiation::nth_derivative(f, 1.0, -1, 1e-3); },
         "Derivative order must be non-negative"},
        {"trapezoidal n = 0", [](const RealFunction& f) { Integration::trapezoidal(f, 0.0, 1.0, 0); },
         "Number of intervals must be positive"},
        {"romberg max_iter = 0", [](const RealFunction& f) { Integration::romberg(f, 0.0, 1.0, 0, 1e-10); },
         "Number of iterations must be positive"},
        {"romberg max_iter = -1", [](const RealFunction& f) { Integration::romberg(f, 0.0, 1.0, -1, 1e-10); },
         "Number of iterations must be positive"},
        {"quad tol = 0", [](const RealFunction& f) { Integration::quad(f, 0.0, 1.0, 0.0, 50); },
         "Tolerance must be positive"},
        {"integrate \"gaus\"", [](const RealFunction& f) { Integration::integrate(f, 0.0, 1.0, "gaus", 10); },
         "Unknown integration method: gaus"},
        {"taylor n = 0", [](const RealFunction& f) { Series::taylor(f, 0.0, 0, 1e-3); },
         "Number of terms must be positive"},
    };
    // Each refused call gets a fresh identity Recorder, so an empty point list shows that the
    // refusal came before any evaluation.
    expect_refused_before_evaluation(refusals, &Recorder::real);
}

TEST(Errors, TheFunctionsOwnExceptionStopsTheRoutine) {
    struct Stop {};
    int calls = 0;
    const RealFunction fails_third = [&calls](double x) {
        // The third call throws; calls staying at 3 shows that quad lets the exception through at
        // once, without catching it or calling f again.
        if (++calls == 3) throw Stop{};
        return x;
    };
    EXPECT_THROW(Integration::quad(fails_third, 0.0, 1.0, 1e-8, 50), Stop);
    EXPECT_EQ(calls, 3);
    // An empty RealFunction raises BadCall rather than InvalidArgument.
    EXPECT_THROW(Integration::trapezoidal(RealFunction{}, 0.0, 1.0, 4), BadCall);
}

}  // namespace
