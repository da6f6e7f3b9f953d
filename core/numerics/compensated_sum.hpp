#pragma once

#include <cmath>

// Compensated summation (Neumaier, 1974, Rundungsfehleranalyse einiger
// Verfahren zur Summation endlicher Summen): the rounding of each addition
// is recovered exactly (Knuth's two-sum, in the cheaper form valid when the
// larger operand is known) and added back at the end, so that the total is
// accurate to about eps |sum| + n eps^2 sum |a_i|, whatever the order of
// magnitudes, where plain addition errs by up to n eps sum |a_i|.
//
// Caveats: it cannot undo rounding already in the terms, and an infinite
// or NaN term makes the compensation NaN (value() is then the plain sum).
namespace orvane::numerics {

class CompensatedSum {
public:
    void add(double term) {
        const double total = sum_ + term;
        correction_ += std::fabs(sum_) >= std::fabs(term) ? (sum_ - total) + term : (term - total) + sum_;
        sum_ = total;
        magnitude_ += std::fabs(term);
    }

    double value() const { return std::isfinite(correction_) ? sum_ + correction_ : sum_; }
    // The sum of |a_i|, for error bounds.
    double magnitude() const { return magnitude_; }

private:
    double sum_ = 0.0;
    double correction_ = 0.0;
    double magnitude_ = 0.0;
};

}  // namespace orvane::numerics
