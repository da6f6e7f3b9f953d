// orvane::numerics: each shared algorithm on cases with known answers.
#include <cmath>
#include <complex>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "errors.hpp"
#include "numerics/aaa.hpp"
#include "numerics/chebyshev.hpp"
#include "numerics/compensated_sum.hpp"
#include "numerics/constants.hpp"
#include "numerics/fft.hpp"
#include "numerics/least_squares.hpp"
#include "numerics/levin.hpp"
#include "numerics/linear_algebra.hpp"
#include "numerics/richardson.hpp"
#include "numerics/series_limits.hpp"
#include "numerics/wynn_epsilon.hpp"

namespace {

using namespace orvane::numerics;

// Plain running sums: entry i holds term(1) + ... + term(i + 1), with count entries in all.
std::vector<double> partial_sums(double (*term)(int), int count) {
    std::vector<double> s;
    double sum = 0.0;
    for (int k = 1; k <= count; ++k) {
        sum += term(k);
        s.push_back(sum);
    }
    return s;
}

double inverse_square(int k) { return 1.0 / (static_cast<double>(k) * k); }
double alternating_harmonic(int k) { return (k % 2 == 1 ? 1.0 : -1.0) / k; }
// Alternating terms whose size falls like log(k) / k, more slowly than the harmonic ones.
double alternating_log(int k) { return (k % 2 == 1 ? 1.0 : -1.0) * std::log(k + 1.0) / (k + 1.0); }

TEST(Richardson, NevilleIsExactOnPolynomialsInTheStep) {
    // g(h) = 3 + 2h - h^2 + h^3/2 on steps in no fixed ratio: order m is exact from degree m on.
    const std::vector<double> h{1.0, 0.7, 0.3, 0.25, 0.1};
    std::vector<double> g;
    for (const double d : h) {
        g.push_back(3.0 + 2.0 * d - d * d + 0.5 * d * d * d);
    }
    const std::size_t orders = 4;
    // The table is row-major with orders + 1 columns: row k, order m sits at k * (orders + 1) + m.
    const std::vector<double> table = neville_table(h, g, orders);
    EXPECT_TRUE(std::isnan(table[0 * (orders + 1) + 1])) << "order above the row";
    for (std::size_t k = 3; k < h.size(); ++k) {
        for (std::size_t m = 3; m <= k; ++m) {
            EXPECT_NEAR(table[k * (orders + 1) + m], 3.0, 1e-13) << "k " << k << " m " << m;
        }
    }
    // Row 4, order 2 fits a quadratic in h, which leaves the h^3 / 2 term behind.
    EXPECT_GT(std::fabs(table[4 * (orders + 1) + 2] - 3.0), 1e-6) << "degree 2 cannot remove h^3";
}

TEST(Richardson, StepRemovesTheLeadingPower) {
    // Central differences of sin at 1: error c h^2 + O(h^4); steps in ratio 2 give denominator 2^2 - 1.
    const auto central = [](double h) { return (std::sin(1.0 + h) - std::sin(1.0 - h)) / (2.0 * h); };
    struct Case {
        double h;
        double before;  // |error| of the finer quotient, about cos(1) h^2 / 6
        double after;   // bound on |error| after one step, about cos(1) h^4 / 30
    };
    // At h = 0.1 the error is about 0.5403 * 0.01 / 6 = 9.0e-4, checked only above 1e-4, and after
    // the step about 0.5403 * 1e-4 / 30 = 1.8e-6, below 2.5e-6; at h = 0.05 the same estimates
    // give 2.3e-4 and 1.1e-7.
    for (const Case& c : {Case{0.1, 1e-3, 2.5e-6}, Case{0.05, 2e-4, 1.6e-7}}) {
        const double step = richardson_step(central(c.h), central(2.0 * c.h), 3.0);
        EXPECT_GT(std::fabs(central(c.h) - std::cos(1.0)), 0.1 * c.before) << "h " << c.h;
        EXPECT_LT(std::fabs(step - std::cos(1.0)), c.after) << "h " << c.h;
    }
}

TEST(WynnEpsilon, EvenColumnsAreShanksTransformations) {
    struct Case {
        std::string name;
        std::vector<double> s;
        std::size_t column;
        double limit;
        double tolerance;
    };
    std::vector<double> two_geometric;
    for (int n = 0; n < 8; ++n) {
        two_geometric.push_back(1.0 + std::pow(0.5, n) - 2.0 * std::pow(-0.3, n));
    }
    const std::vector<Case> cases{
        // Exact for the limit plus k geometric terms at column 2k.
        {"two geometric terms", two_geometric, 4, 1.0, 1e-13},
        {"alternating harmonic", partial_sums(alternating_harmonic, 13), 12, std::log(2.0), 1e-9},
        // The sum of (-1)^(k+1) log(k+1)/(k+1), the derivative of Dirichlet's eta at 1:
        // gamma log 2 - (log 2)^2 / 2.
        {"alternating logarithms", partial_sums(alternating_log, 15), 14,
         0.5772156649015329 * std::log(2.0) - 0.5 * std::log(2.0) * std::log(2.0), 1e-10},
    };
    for (const Case& c : cases) {
        const auto columns = wynn_epsilon(c.s, c.column);
        ASSERT_EQ(columns.size(), c.column + 1) << c.name;
        // Column c holds s.size() - c entries, so column 4 of eight sums has four.
        EXPECT_EQ(columns.back().size(), c.s.size() - c.column) << c.name;
        EXPECT_NEAR(columns.back().back(), c.limit, c.tolerance) << c.name;
        // The raw last sum must be far from the limit, so the accuracy above comes from the
        // transformation; the two geometric parts still differ from 1 by about 8.2e-3 at n = 7.
        EXPECT_GT(std::fabs(c.s.back() - c.limit), 1e3 * c.tolerance) << c.name << ": nothing to accelerate";
    }
}

TEST(WynnEpsilon, RepeatedValueAndShortSequences) {
    // A zero difference makes the odd entry infinite; two columns on, the repeated value returns.
    const auto columns = wynn_epsilon({1.0, 2.0, 2.0, 2.0}, 4);
    // Column 1, entry 1 is 1 / (s_2 - s_1) = 1 / 0; then columns[2][0] = s_1 + 1 / (inf - 1) = 2.
    EXPECT_EQ(columns[1][1], inf);
    EXPECT_EQ(columns[2][0], 2.0);
    // Three sums give columns of 3, 2 and 1 entries, so asking for 10 still returns 3 columns.
    EXPECT_EQ(wynn_epsilon({1.0, 2.0, 3.0}, 10).size(), 3U) << "stops where a column has one entry";
    EXPECT_EQ(wynn_epsilon({5.0}, 10).size(), 1U);
}

TEST(Levin, ExactWhereTheRemainderModelHolds) {
    // s_i = 2 + omega_i (a + b / (beta + i)): degree 1 in 1/(beta + i), so order k = 2 is exact.
    for (const double beta : {1.0, 2.5}) {
        std::vector<double> s;
        std::vector<double> omega;
        for (int i = 0; i < 8; ++i) {
            omega.push_back(std::pow(-0.8, i) / (i + 1.0));
            // omega_i = (-0.8)^i / (i + 1); each n with n + 2 < 8 leaves room for the three sums
            // that order 2 uses.
            s.push_back(2.0 + omega.back() * (0.7 - 1.3 / (beta + i)));
        }
        for (std::size_t n = 0; n + 2 < s.size(); ++n) {
            EXPECT_NEAR(levin(s, omega, n, 2, beta), 2.0, 1e-14) << "beta " << beta << " n " << n;
        }
    }
}

TEST(Levin, AcceleratesTheSeriesItIsMadeFor) {
    struct Case {
        std::string name;
        std::vector<double> s;
        bool u;  // else t
        std::size_t order;
        double limit;
        double tolerance;
    };
    const double pi = 3.141592653589793;
    const std::vector<Case> cases{
        // Logarithmic convergence (the error falls like 1/n): the u transformation's case.
        {"sum 1/k^2, u", partial_sums(inverse_square, 14), true, 12, pi * pi / 6.0, 1e-10},
        {"alternating harmonic, t", partial_sums(alternating_harmonic, 14), false, 12, std::log(2.0), 1e-13},
        {"alternating harmonic, u", partial_sums(alternating_harmonic, 14), true, 12, std::log(2.0), 1e-12},
    };
    for (const Case& c : cases) {
        const std::vector<double> omega = c.u ? levin_u_remainders(c.s) : levin_t_remainders(c.s);
        // n + order is the last index, 13, so with 14 sums each transformation starts from s_1.
        const std::size_t n = c.s.size() - 1 - c.order;
        EXPECT_NEAR(levin(c.s, omega, n, c.order), c.limit, c.tolerance) << c.name;
        // After 14 terms, sum 1/k^2 is still about 0.069 below its limit and the alternating
        // harmonic sum about 0.035 off.
        EXPECT_GT(std::fabs(c.s.back() - c.limit), 1e-2) << c.name << ": nothing to accelerate";
    }
}

TEST(Levin, RemaindersAndUndefinedEntries) {
    const std::vector<double> s{1.0, 3.0, 4.0, 4.0};
    // u_2 = (1 + 2)(4 - 3) = 3 and t_2 = 4 - 3 = 1; entry 0 has no earlier sum to difference,
    // hence NaN.
    const std::vector<double> u = levin_u_remainders(s, 1.0);
    const std::vector<double> t = levin_t_remainders(s);
    EXPECT_TRUE(std::isnan(u[0]) && std::isnan(t[0]));
    EXPECT_EQ(u[1], 4.0);  // (1 + 1)(3 - 1)
    EXPECT_EQ(u[2], 3.0);
    EXPECT_EQ(t[2], 1.0);
    // n = 1 with order 2 reaches t_3 = 4 - 4 = 0, a zero remainder.
    EXPECT_TRUE(std::isnan(levin(s, t, 1, 2))) << "a repeated value has no remainder";
    EXPECT_TRUE(std::isnan(levin(s, t, 0, 1))) << "omega_0 is undefined";
}

TEST(SeriesLimits, EachTransformationOnTheSeriesItIsMadeFor) {
    struct Case {
        const char* name;
        // Each method takes the terms themselves, not their partial sums, and returns a value with
        // an error estimate.
        SeriesLimit (*method)(const std::vector<double>&);
        double (*term)(int);
        int count;
        double exact;
        double tolerance;
        bool bounded;  // whether the error estimate must bound the truth (near rounding it need not)
    };
    // sin(k) / k sums to (pi - 1) / 2; as e^(ik) / k and e^(-ik) / k it splits into two geometric
    // parts, the epsilon algorithm's case.
    const auto sin_over_k = [](int k) { return std::sin(static_cast<double>(k)) / k; };
    const Case cases[] = {
        {"t, alternating", levin_t_limit, alternating_harmonic, 40, std::log(2.0), 1e-15, true},
        {"epsilon, alternating", epsilon_limit, alternating_harmonic, 40, std::log(2.0), 1e-14, true},
        // Logarithmic convergence: the u transformation's weights cancel, and double
        // precision holds about ten digits of it.
        {"u, a power", levin_u_limit, inverse_square, 40, pi * pi / 6.0, 1e-9, true},
        {"epsilon, two geometric parts", epsilon_limit, sin_over_k, 81, (pi - 1.0) / 2.0, 1e-13, false},
    };
    for (const Case& c : cases) {
        std::vector<double> terms;
        for (int k = 1; k <= c.count; ++k) {
            terms.push_back(c.term(k));
        }
        const SeriesLimit limit = c.method(terms);
        EXPECT_NEAR(limit.value, c.exact, c.tolerance) << c.name;
        if (c.bounded) {
            EXPECT_GE(limit.error, std::fabs(limit.value - c.exact)) << c.name << ": the error bounds the truth";
        }
        // The estimate may not exceed a hundred times the tolerance, so a method cannot pass by
        // reporting a huge error.
        EXPECT_LE(limit.error, 100.0 * c.tolerance) << c.name;
    }
    EXPECT_EQ(epsilon_limit({1.0, 2.0}).error, inf) << "too short to settle";
}

TEST(CompensatedSum, RecoversWhatPlainAdditionLoses) {
    CompensatedSum sum;
    for (int i = 0; i < 1000; ++i) {
        // Plain addition rounds 1e16 + 1 back to 1e16, since doubles near 1e16 are 2 apart, and
        // would end at 1000; the compensated sum keeps both ones of each round.
        for (const double term : {1e16, 1.0, -1e16, 1.0}) {
            sum.add(term);
        }
    }
    EXPECT_EQ(sum.value(), 2000.0);
    // magnitude is the sum of |term|: 1000 rounds of 2e16 + 2.
    EXPECT_EQ(sum.magnitude(), 1000.0 * (2e16 + 2.0));
}

TEST(LeastSquares, FitLine) {
    struct Case {
        std::string name;
        std::vector<double> x;
        std::vector<double> y;
        double intercept;
        double slope;
    };
    // For the symmetric scatter, x and y both average 0.5, the cross deviations sum to 1 and the
    // squared x deviations to 5, so the slope is 0.2 and the intercept 0.5 - 0.2 * 0.5 = 0.4; with
    // no spread, the slope is 0 and the intercept is the mean 3.
    const std::vector<Case> cases{
        {"exact line", {1.0, 2.0, 4.0}, {1.0, 3.0, 7.0}, -1.0, 2.0},
        {"symmetric scatter", {-1.0, 0.0, 1.0, 2.0}, {0.0, 1.0, 0.0, 1.0}, 0.4, 0.2},
        {"far from zero", {1e8, 1e8 + 1.0, 1e8 + 2.0}, {5.0, 6.0, 7.0}, 5.0 - 1e8, 1.0},
        {"no spread: the mean", {3.0, 3.0, 3.0}, {1.0, 2.0, 6.0}, 3.0, 0.0},
        {"one point", {2.0}, {5.0}, 5.0, 0.0},
    };
    for (const Case& c : cases) {
        const Line line = fit_line(c.x, c.y);
        EXPECT_NEAR(line.slope, c.slope, 1e-12) << c.name;
        // The intercept 5 - 1e8 is large, so its tolerance scales with it.
        EXPECT_NEAR(line.intercept, c.intercept, 1e-12 * std::max(1.0, std::fabs(c.intercept))) << c.name;
    }
}

TEST(Chebyshev, PointsAreSymmetricAndNest) {
    for (const int degree : {1, 4, 16, 33}) {
        // Exact equality throughout: point j of degree d must equal the negated point d - j and
        // point 2j of degree 2d bit for bit.
        EXPECT_EQ(chebyshev_point(0, degree), 1.0);
        EXPECT_EQ(chebyshev_point(degree, degree), -1.0);
        for (int j = 0; j <= degree; ++j) {
            EXPECT_EQ(chebyshev_point(j, degree), -chebyshev_point(degree - j, degree)) << degree << " " << j;
            EXPECT_EQ(chebyshev_point(j, degree), chebyshev_point(2 * j, 2 * degree)) << degree << " " << j;
        }
    }
}

TEST(Chebyshev, CoefficientsOfKnownExpansions) {
    struct Case {
        std::string name;
        double (*f)(double);
        int degree;
        std::vector<double> expected;  // the rest zero
    };
    const std::vector<Case> cases{
        {"T_3 = 4x^3 - 3x", [](double x) { return 4 * x * x * x - 3 * x; }, 8, {0, 0, 0, 1}},
        {"x^2 = (T_0 + T_2) / 2", [](double x) { return x * x; }, 4, {0.5, 0, 0.5}},
        // T_N itself at degree N: the last coefficient, halved by the rule.
        {"T_4 at degree 4", [](double x) { return 8 * x * x * x * x - 8 * x * x + 1; }, 4, {0, 0, 0, 0, 1}},
        {"constant", [](double) { return 2.5; }, 1, {2.5}},
    };
    for (const Case& c : cases) {
        std::vector<double> values;
        for (int j = 0; j <= c.degree; ++j) {
            values.push_back(c.f(chebyshev_point(j, c.degree)));
        }
        // Each coefficient is compared with the known expansion, the rest with zero; the constant
        // at degree 1 gives {2.5, 0}.
        const std::vector<double> b = chebyshev_coefficients(values);
        ASSERT_EQ(b.size(), values.size()) << c.name;
        for (std::size_t k = 0; k < b.size(); ++k) {
            EXPECT_NEAR(b[k], k < c.expected.size() ? c.expected[k] : 0.0, 1e-14) << c.name << " b_" << k;
        }
    }
}

TEST(Chebyshev, OpenCoefficientsOfKnownExpansions) {
    struct Case {
        std::string name;
        double (*f)(double);
        int count;  // interior points of degree count + 1
        std::vector<double> expected;  // the rest zero
    };
    const std::vector<Case> cases{
        {"T_3 = 4x^3 - 3x", [](double x) { return 4 * x * x * x - 3 * x; }, 7, {0, 0, 0, 1}},
        {"x^2 = (T_0 + T_2) / 2", [](double x) { return x * x; }, 3, {0.5, 0, 0.5}},
        // The top degree, n - 1, carries no halving here.
        {"T_4 on 5 points", [](double x) { return 8 * x * x * x * x - 8 * x * x + 1; }, 5, {0, 0, 0, 0, 1}},
        {"constant", [](double) { return 2.5; }, 1, {2.5}},
    };
    for (const Case& c : cases) {
        std::vector<double> values;
        for (int j = 1; j <= c.count; ++j) {
            // Points 1 .. count of degree count + 1 leave out both ends, as the assertion below
            // confirms.
            const double x = chebyshev_point(j, c.count + 1);
            ASSERT_LT(std::fabs(x), 1.0);
            values.push_back(c.f(x));
        }
        const std::vector<double> b = open_chebyshev_coefficients(values);
        ASSERT_EQ(b.size(), values.size()) << c.name;
        for (std::size_t k = 0; k < b.size(); ++k) {
            EXPECT_NEAR(b[k], k < c.expected.size() ? c.expected[k] : 0.0, 1e-14) << c.name << " b_" << k;
        }
    }
    // An even function's odd coefficients are exactly 0: a principal value
    // of exactly 0 must not read as one of relative size 1.
    std::vector<double> even;
    for (int j = 1; j <= 25; ++j) {
        // exp(x^2) takes equal values at symmetric interior points of degree 26, which the exact
        // symmetry tested above ensures.
        even.push_back(std::exp(chebyshev_point(j, 26) * chebyshev_point(j, 26)));
    }
    const std::vector<double> b = open_chebyshev_coefficients(even);
    for (std::size_t k = 1; k < b.size(); k += 2) {
        EXPECT_EQ(b[k], 0.0) << "b_" << k;
    }
}

TEST(Chebyshev, ClenshawCurtisWeightsIntegrateTheInterpolant) {
    struct Case {
        std::string name;
        double (*f)(double);
        int degree;
        double integral;
    };
    const std::vector<Case> cases{
        {"1", [](double) { return 1.0; }, 2, 2.0},
        {"x^6 at degree 6", [](double x) { return x * x * x * x * x * x; }, 6, 2.0 / 7.0},
        {"e^x", [](double x) { return std::exp(x); }, 16, std::exp(1.0) - std::exp(-1.0)},
        {"odd", [](double x) { return std::sin(3.0 * x); }, 40, 0.0},
    };
    for (const Case& c : cases) {
        const std::vector<double> w = clenshaw_curtis_weights(c.degree);
        ASSERT_EQ(w.size(), static_cast<std::size_t>(c.degree) + 1) << c.name;
        double sum = 0.0;
        for (int j = 0; j <= c.degree; ++j) {
            // The weighted sum must match the integral over [-1, 1]: 2 for 1, 2/7 for x^6 at
            // degree 6, e - 1/e for e^x, and 0 for the odd sin(3x).
            sum += w[static_cast<std::size_t>(j)] * c.f(chebyshev_point(j, c.degree));
        }
        EXPECT_NEAR(sum, c.integral, 1e-15) << c.name;
    }
}

TEST(LinearAlgebra, SmallestSingularVector) {
    struct Case {
        std::string name;
        std::vector<std::vector<double>> rows;
        std::vector<double> expected;  // up to sign
    };
    const double r6 = 1.0 / std::sqrt(6.0);
    // For the rank-deficient rows, (1, -2, 1) / sqrt(6) gives 1 - 4 + 3 = 0, 4 - 10 + 6 = 0 and
    // likewise for the other rows, so it is a null vector.
    const std::vector<Case> cases{
        {"rank deficient", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {2, 3, 4}}, {r6, -2 * r6, r6}},
        {"diagonal, smallest in the middle", {{3, 0, 0}, {0, 1e-3, 0}, {0, 0, 2}}, {0, 1, 0}},
        {"more columns than rows", {{1, 0, 0}, {0, 1, 0}}, {0, 0, 1}},
        {"one column", {{2}, {-1}}, {1}},
    };
    for (const Case& c : cases) {
        const std::size_t rows = c.rows.size();
        const std::size_t cols = c.rows.front().size();
        std::vector<double> A(rows * cols);
        for (std::size_t i = 0; i < rows; ++i) {
            for (std::size_t j = 0; j < cols; ++j) {
                // The matrix is stored by columns, entry (i, j) at j * rows + i.
                A[j * rows + i] = c.rows[i][j];
            }
        }
        const std::vector<double> v = smallest_singular_vector(A, rows, cols);
        ASSERT_EQ(v.size(), cols) << c.name;
        double dot = 0.0;
        for (std::size_t j = 0; j < cols; ++j) {
            dot += v[j] * c.expected[j];
        }
        // |dot| = 1 against a unit expected vector accepts either sign and also checks the length.
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-12) << c.name;
    }
}

TEST(Aaa, ContinuesAMeromorphicFunctionOffItsSamples) {
    // f(x) = 1 / (1.2 - x) + exp(x), a pole just outside the samples on [-1, 1].
    const auto f = [](std::complex<double> z) { return 1.0 / (1.2 - z) + std::exp(z); };
    std::vector<double> x;
    std::vector<double> y;
    // 101 samples 0.02 apart cover [-1, 1]; the pole at 1.2 lies 0.2 beyond them.
    for (int i = 0; i < 101; ++i) {
        x.push_back(-1.0 + 0.02 * i);
        y.push_back(f(x.back()).real());
    }
    const Rational r = aaa(x, y, 1e-13, 30);
    EXPECT_LE(r.support.size(), 30U);
    for (const double t : {-0.99, 0.013, 0.71}) {
        EXPECT_NEAR(r(t), f(t).real(), 1e-12) << "x " << t;
    }
    for (const std::complex<double> z : {std::complex<double>(0.0, 0.5), std::complex<double>(0.5, -0.3)}) {
        EXPECT_LT(std::abs(r(z) - f(z)), 1e-9) << "z " << z;
    }
    // At 1.19, f is about 1 / 0.01 + e^1.19, close to 103.3, and the approximation must come
    // within 1% of it.
    EXPECT_LT(std::abs(r(std::complex<double>(1.19, 0.0))), std::abs(f(1.19)) * 1.01) << "the pole's place";
    EXPECT_GT(std::abs(r(std::complex<double>(1.19, 0.0))), std::abs(f(1.19)) * 0.99);
}

TEST(Aaa, FewSamplesAndTheTolerance) {
    const std::vector<double> x{0.0, 1.0, 2.0, 3.0};
    const std::vector<double> y{1.0, 2.0, 3.0, 4.0};
    EXPECT_EQ(aaa(x, y, 1e-13, 30).support.size(), 2U) << "at most half the samples";
    // Constant values are met by the mean alone, so no support point is chosen; a tolerance of 1
    // likewise accepts the mean for the line.
    EXPECT_EQ(aaa(x, {2.0, 2.0, 2.0, 2.0}, 1e-13, 30).support.size(), 0U) << "the mean fits a constant";
    EXPECT_EQ(aaa(x, y, 1.0, 30).support.size(), 0U) << "a tolerance that the mean already meets";
}

}  // namespace

// The transform against the direct sum, for sizes from 1 to 64 and a signal with no symmetry.
TEST(Fft, AgreesWithTheDirectSum) {
    for (std::size_t size = 1; size <= 64; size *= 2) {
        std::vector<std::complex<double>> values(size);
        for (std::size_t j = 0; j < size; ++j) {
            values[j] = {std::cos(1.0 + 3.0 * static_cast<double>(j)), 1.0 / (1.0 + static_cast<double>(j))};
        }
        std::vector<std::complex<double>> direct(size);
        for (std::size_t k = 0; k < size; ++k) {
            for (std::size_t j = 0; j < size; ++j) {
                // j * k % size keeps the angle within one turn, so cos and sin are not evaluated
                // at large arguments.
                const double angle = -2.0 * orvane::numerics::pi * static_cast<double>(j * k % size) / static_cast<double>(size);
                direct[k] += values[j] * std::complex<double>(std::cos(angle), std::sin(angle));
            }
        }
        orvane::numerics::fft(values);
        for (std::size_t k = 0; k < size; ++k) {
            // The tolerance scales with size: 1e-13 for one point, 6.4e-12 for 64.
            EXPECT_LT(std::abs(values[k] - direct[k]), 1e-13 * static_cast<double>(size)) << "size " << size << " k " << k;
        }
    }
}

TEST(Fft, RefusesASizeThatIsNoPowerOfTwo) {
    std::vector<std::complex<double>> values(12);
    // 12 is no power of two, so fft refuses it with InvalidArgument.
    EXPECT_THROW(orvane::numerics::fft(values), orvane::InvalidArgument);
}
