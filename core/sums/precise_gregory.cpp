#include <algorithm>
#include <cmath>
#include <cstddef>

#include "integration/precise.hpp"
#include "numerics/compensated_sum.hpp"
#include "sums/precise_stages.hpp"

namespace orvane::PreciseSums::detail {

namespace {

using numerics::eps;

// Gregory's coefficients G_1 .. G_count of x / log(1 + x) = sum G_n x^n
// (1/2, -1/12, 1/24, -19/720, ...), from G_0 = 1 and
// G_n = sum_{j=1..n} (-1)^(j+1) G_{n-j} / (j + 1).
std::vector<double> gregory_coefficients(std::size_t count) {
    std::vector<double> g{1.0};
    for (std::size_t n = 1; n <= count; ++n) {
        double value = 0.0;
        for (std::size_t j = 1; j <= n; ++j) {
            value += (j % 2 == 1 ? 1.0 : -1.0) * g[n - j] / static_cast<double>(j + 1);
        }
        g.push_back(value);
    }
    return g;
}

}  // namespace

// With E = 1 + Delta the shift, sum_{k >= N} f(k) = -Delta^-1 f(N) and the
// integral from N is -D^-1 f(N), D = log(1 + Delta); their difference is
// (1 / log(1 + Delta) - 1 / Delta) f(N) = sum_{n >= 1} G_n Delta^(n-1) f(N).
// The series is asymptotic: its terms shrink while n is well below N, so
// it is cut at its smallest term, which is then its error.
Gregory euler_maclaurin(const BatchFunction& f, double start, const std::vector<double>& terms, double rtol,
                        double atol, std::int64_t max_evaluations) {
    const std::size_t middle = terms.size() / 2;
    const double n_start = start + static_cast<double>(middle);
    const PreciseIntegration::Options options{rtol, atol, max_evaluations};
    const Estimate tail = PreciseIntegration::integral(f, n_start, numerics::inf, {}, options);
    Gregory result{{}, tail.shortfall, tail.value, tail.error, tail.evaluations};
    if (tail.shortfall == Shortfall::not_a_number || tail.shortfall == Shortfall::divergence) {
        return result;
    }

    std::vector<double> differences(terms.begin() + static_cast<std::ptrdiff_t>(middle), terms.end());
    const std::vector<double> g = gregory_coefficients(differences.size());
    numerics::CompensatedSum correction;
    double previous = numerics::inf;
    double largest_difference = 0.0;
    for (std::size_t n = 1; n <= differences.size(); ++n) {
        const double term = g[n] * differences[0];
        // Differencing doubles the rounding each time: stop where it shows.
        const double noise = std::ldexp(eps, static_cast<int>(n)) * largest_difference * std::fabs(g[n]);
        if (n > 2 && (std::fabs(term) >= previous || std::fabs(term) < noise)) {
            break;
        }
        correction.add(term);
        previous = std::fabs(term);
        largest_difference = std::max(largest_difference, std::fabs(differences[0]));
        for (std::size_t i = 0; i + 1 < differences.size(); ++i) {
            differences[i] = differences[i + 1] - differences[i];
        }
        differences.pop_back();
    }

    numerics::CompensatedSum total;
    for (std::size_t i = 0; i < middle; ++i) {
        total.add(terms[i]);
    }
    total.add(tail.value);
    total.add(correction.value());
    const double value = total.value();
    result.estimate = {value, tail.error + 2.0 * previous + 2.0 * eps * std::fabs(value)};
    return result;
}

}  // namespace orvane::PreciseSums::detail
