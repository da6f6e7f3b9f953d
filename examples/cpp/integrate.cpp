// The engine from C++: a fixed rule, an adaptive rule and a derivative of exp,
// each beside its exact value. Exits with 1 if one is far from it.
#include <cmath>
#include <cstdio>

#include <orvane/orvane.hpp>

int main() {
    const double e = std::exp(1.0);
    const auto f = [](double x) { return std::exp(x); };

    struct Result {
        const char* what;
        double value;
        double exact;
        double tolerance;
    };
    const Result results[] = {
        {"gauss_legendre on [0, 1], 10 panels", orvane::Integration::gauss_legendre(f, 0.0, 1.0, 10), e - 1.0,
         1e-14},
        {"quad on [0, 1] to 1e-10", orvane::Integration::quad(f, 0.0, 1.0, 1e-10, 50), e - 1.0, 1e-10},
        {"first_derivative at 1", orvane::Differentiation::first_derivative(f, 1.0, 1e-6), e, 1e-8},
    };

    int failed = 0;
    for (const Result& r : results) {
        std::printf("%-38s %.17g  (exact %.17g)\n", r.what, r.value, r.exact);
        failed |= !(std::abs(r.value - r.exact) <= r.tolerance);
    }

    // The precise tier takes its points in batches and says how far to trust its value.
    const orvane::BatchFunction batch = [](const double* x, double* y, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) y[i] = std::exp(x[i]);
    };
    const orvane::Estimate estimate = orvane::PreciseIntegration::integral(batch, 0.0, 1.0, {}, {});
    std::printf("%-38s %.17g  (error estimate %g, %lld evaluations)\n", "PreciseIntegration::integral",
                estimate.value, estimate.error, static_cast<long long>(estimate.evaluations));
    return failed;
}
