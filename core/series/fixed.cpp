#include "series/fixed.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "differentiation/fixed.hpp"
#include "errors.hpp"

namespace orvane::Series {

namespace {

// The list grows as coefficients arrive, so a huge n that fails at its
// first derivative (a bad step) never allocates n doubles.
constexpr int initial_capacity = 64;

// Ratios from the last this many usable pairs make the estimate.
constexpr std::size_t ratio_window = 5;

// A later coefficient this small (or NaN) gives no usable ratio.
constexpr double negligible_coefficient = 1e-15;

}  // namespace

std::vector<double> taylor(const RealFunction& f, double a, int n, double h) {
    if (n < 1) {
        throw InvalidArgument("Number of terms must be positive");
    }
    std::vector<double> coefficients;
    coefficients.reserve(static_cast<std::size_t>(std::min(n, initial_capacity)));
    coefficients.push_back(f(a));
    double factorial = 1.0;
    for (int k = 1; k < n; ++k) {
        const double derivative = Differentiation::nth_derivative(f, a, k, h);
        factorial = factorial * static_cast<double>(k);
        coefficients.push_back(derivative / factorial);
    }
    return coefficients;
}

std::vector<double> maclaurin(const RealFunction& f, int n, double h) {
    return taylor(f, 0.0, n, h);
}

double taylor_eval(const RealFunction& f, double a, double x, int n, double h) {
    return taylor_eval_with_coeffs(taylor(f, a, n, h), a, x);
}

double taylor_eval_with_coeffs(const std::vector<double>& coefficients, double a, double x) {
    if (coefficients.empty()) {
        return 0.0;
    }
    double r = coefficients.back();
    if (coefficients.size() == 1) {
        return r;
    }
    const double d = x - a;
    for (std::size_t k = coefficients.size() - 1; k-- > 0;) {
        r = std::fma(r, d, coefficients[k]);
    }
    return r;
}

double taylor_error(const RealFunction& f, double a, double x, int n, double h) {
    if (n == std::numeric_limits<int>::max()) {
        throw InvalidArgument("Derivative order must be non-negative");
    }
    const double d = x - a;
    const double s = d / 10.0;
    const int order = n + 1;
    // A NaN derivative fails the comparison and so never becomes the maximum.
    double largest = 0.0;
    for (int j = 0; j <= 10; ++j) {
        const double point = std::fma(s, static_cast<double>(j), a);
        const double magnitude = std::fabs(Differentiation::nth_derivative(f, point, order, h));
        if (largest < magnitude) {
            largest = magnitude;
        }
    }
    // Once the product is +inf it stays there; n may be close to INT_MAX.
    double factorial = 1.0;
    double multiplier = 2.0;
    for (std::int64_t i = 2; i <= std::int64_t{n} + 1 && !std::isinf(factorial); ++i) {
        factorial = factorial * multiplier;
        multiplier = multiplier + 1.0;
    }
    return std::pow(std::fabs(d), static_cast<double>(order)) * largest / factorial;
}

double radius_of_convergence(const std::vector<double>& coefficients) {
    const double unbounded = std::numeric_limits<double>::infinity();
    // Ring buffer of the latest usable ratios; usable counts all of them.
    std::array<double, ratio_window> window{};
    std::size_t usable = 0;
    for (std::size_t i = 0; i + 1 < coefficients.size(); ++i) {
        const double later = coefficients[i + 1];
        if (!(std::fabs(later) > negligible_coefficient)) {
            continue;
        }
        const double ratio = coefficients[i] / later;
        if (!std::isfinite(ratio)) {
            continue;
        }
        window[usable % ratio_window] = std::fabs(ratio);
        ++usable;
    }
    if (usable == 0) {
        return unbounded;
    }
    const std::size_t count = std::min(usable, ratio_window);
    // Summed from the latest ratio backwards: the order fixes the rounding.
    double sum = 0.0;
    for (std::size_t t = 1; t <= count; ++t) {
        sum = sum + window[(usable - t) % ratio_window];
    }
    return sum / static_cast<double>(count);
}

double PowerSeries::evaluate(double x) const {
    return taylor_eval_with_coeffs(coefficients_, center_, x);
}

PowerSeries taylor_series(const RealFunction& f, double a, int n, double h) {
    return PowerSeries(taylor(f, a, n, h), a);
}

}  // namespace orvane::Series
