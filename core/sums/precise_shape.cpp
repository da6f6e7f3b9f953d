/*
 * Reads the terms of an infinite sum gathered so far: shape_of labels the pattern of their second
 * half, and partial_sum gives their compensated sum with a geometric bound on the rest. shape_of
 * tests in a fixed order, each test assuming the earlier ones failed: all zero, then not falling,
 * then sign changes, and last, for terms of one sign, the slope of 1 / (1 - a_{i+1} / a_i), which
 * tells a power from a geometric rate.
 */
#include <algorithm>
#include <cmath>

#include "numerics/compensated_sum.hpp"
#include "sums/precise_stages.hpp"

namespace orvane::PreciseSums::detail {

namespace {

using numerics::eps;
using numerics::inf;

double largest_magnitude(const std::vector<double>& terms, std::size_t first, std::size_t last) {
    double largest = 0.0;
    for (std::size_t i = first; i < last; ++i) {
        largest = std::max(largest, std::fabs(terms[i]));
    }
    return largest;
}

}  // namespace

Shape shape_of(const std::vector<double>& terms) {
    const std::size_t m = terms.size();
    const std::size_t half = m / 2;
    // Checked first, so the ratios below never divide zero by zero on an all-zero tail.
    if (largest_magnitude(terms, half, m) == 0.0) {
        return {Pattern::vanishing};
    }
    // Quarters a doubling of k apart or more: k^-0.07 still falls by 5%.
    if (largest_magnitude(terms, 3 * m / 4, m) >= 0.95 * largest_magnitude(terms, m / 4, half)) {
        // Unlike x^k / k! before its peak, whose ratios fall.
        const double first_ratio = std::fabs(terms[half + 1] / terms[half]);
        const double last_ratio = std::fabs(terms[m - 1] / terms[m - 2]);
        // 2^k gives ratios 2 and 2 and counts as growing; x^k / k! before its peak has ratios x /
        // (k + 1) that fall, so it is only not_falling.
        const bool growing = first_ratio >= 1.0 && last_ratio >= first_ratio;
        return {growing ? Pattern::growing : Pattern::not_falling};
    }
    std::size_t changes = 0;
    std::size_t pairs = 0;
    for (std::size_t i = half; i + 1 < m; ++i) {
        if (terms[i] != 0.0 && terms[i + 1] != 0.0) {
            ++pairs;
            changes += static_cast<std::size_t>((terms[i] < 0.0) != (terms[i + 1] < 0.0));
        }
    }
    if (pairs > 0 && changes == pairs) {
        return {Pattern::alternating};
    }
    // The second half has m - half - 1 neighbouring pairs (31 for m = 64), so any zero term there
    // drops one from the count and makes the terms irregular.
    if (changes > 0 || pairs + 1 < m - half) {
        return {Pattern::irregular};
    }
    // A power (k + c)^-p has 1 / (1 - a_{i+1} / a_i) = (k + c) / p + O(1):
    // slope 1 / p in i; a linear rate has a constant there.
    const auto reciprocal_fall = [&terms](std::size_t i) { return 1.0 / (1.0 - terms[i + 1] / terms[i]); };
    const std::size_t first = half;
    const std::size_t last = m - 2;
    const double r_first = reciprocal_fall(first);
    const double r_last = reciprocal_fall(last);
    if (!(r_first > 0.0 && r_last > 0.0)) {
        return {Pattern::irregular};  // not falling steadily
    }
    // For k^-2 near k = 32 .. 63 the reciprocals run about k / 2, giving slope 0.5 and p = 2; a
    // steady ratio 0.5 keeps them at 2, giving slope 0 and linear.
    const double slope = (r_last - r_first) / static_cast<double>(last - first);
    if (slope > 0.02) {
        return {Pattern::power, 1.0 / slope};
    }
    return {Pattern::linear};
}

Candidate partial_sum(const std::vector<double>& terms) {
    numerics::CompensatedSum sum;
    for (double term : terms) {
        sum.add(term);
    }
    const double value = sum.value();
    const double rounding = eps * std::fabs(value) + static_cast<double>(terms.size()) * eps * eps * sum.magnitude();
    const std::size_t m = terms.size();
    const std::size_t recent = std::min<std::size_t>(8, m - 1);
    double ratio = 0.0;
    bool all_zero = true;
    for (std::size_t i = m - recent - 1; i + 1 < m; ++i) {
        all_zero = all_zero && terms[i + 1] == 0.0;
        if (terms[i + 1] != 0.0) {
            ratio = std::max(ratio, terms[i] == 0.0 ? inf : std::fabs(terms[i + 1] / terms[i]));
        }
    }
    if (all_zero) {
        return {value, rounding};
    }
    if (!(ratio < 1.0)) {
        return {value, inf};
    }
    // The geometric tail |a_last| r / (1 - r), doubled: a last term of 1e-12 with r = 0.5 adds
    // 2e-12.
    return {value, 2.0 * std::fabs(terms.back()) * ratio / (1.0 - ratio) + rounding};
}

}  // namespace orvane::PreciseSums::detail
