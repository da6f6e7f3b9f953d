#include "differentiation/fixed.hpp"

#include <cmath>
#include <cstdint>

#include "errors.hpp"

namespace orvane::Differentiation {

namespace {

void require_positive_step(double h) {
    if (h <= 0.0) {
        throw InvalidArgument("Step size h must be positive");
    }
}

// C(n, i) for i = 0, 1, ..., n in turn, each as if built afresh from 1.0
// by multiplying before dividing: building C(n, i) afresh repeats every step
// of building C(n, i - 1) and takes one more, so that step alone is taken,
// with the same roundings. Once the running value overflows it stays +inf.
class BinomialWeights {
public:
    explicit BinomialWeights(std::int64_t n) : n_(n) {}

    double next() {
        const std::int64_t i = i_++;
        if (i == 0 || i >= n_) {
            return 1.0;
        }
        running_ = running_ * static_cast<double>(n_ - (i - 1));
        running_ = running_ / static_cast<double>(i);
        return running_;
    }

private:
    std::int64_t n_;
    std::int64_t i_ = 0;
    double running_ = 1.0;
};

}  // namespace

double first_derivative(const RealFunction& f, double x, double h) {
    require_positive_step(h);
    const double f_plus = f(x + h);
    const double f_minus = f(x - h);
    return (f_plus - f_minus) / (h + h);
}

double second_derivative(const RealFunction& f, double x, double h) {
    require_positive_step(h);
    const double f_plus = f(x + h);
    const double f_zero = f(x);
    const double f_minus = f(x - h);
    const double t = std::fma(f_zero, -2.0, f_plus);
    return (t + f_minus) / (h * h);
}

double nth_derivative(const RealFunction& f, double x, int n, double h) {
    if (n < 0) {
        throw InvalidArgument("Derivative order must be non-negative");
    }
    if (n == 0) {
        return f(x);
    }
    require_positive_step(h);
    const double wide_step = std::exp2((n - 1) / 2.0) * h;
    const double divisor = std::pow(wide_step, static_cast<double>(n));
    const double half_order = n / 2.0;
    double sum = 0.0;
    // 64-bit counter: i runs to n inclusive, and n may be INT_MAX.
    BinomialWeights weights(n);
    for (std::int64_t i = 0; i <= n; ++i) {
        const double c = weights.next();
        const double t = std::fma(half_order - static_cast<double>(i), wide_step, x);
        const double v = f(t);
        sum = std::fma(i % 2 == 0 ? c : -c, v, sum);
    }
    return sum / divisor;
}

double forward_difference(const RealFunction& f, double x, double h) {
    require_positive_step(h);
    const double f_plus = f(x + h);
    const double f_zero = f(x);
    return (f_plus - f_zero) / h;
}

double backward_difference(const RealFunction& f, double x, double h) {
    require_positive_step(h);
    const double f_zero = f(x);
    const double f_minus = f(x - h);
    return (f_zero - f_minus) / h;
}

double derivative_richardson(const RealFunction& f, double x, double h) {
    require_positive_step(h);
    const double coarse = first_derivative(f, x, h);
    const double fine = first_derivative(f, x, h * 0.5);
    return std::fma(fine, 4.0, -coarse) / 3.0;
}

}  // namespace orvane::Differentiation
