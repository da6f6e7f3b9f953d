/*
 * Estimates an integral over a region's image of the unit cube by randomly shifted rank-1 lattice
 * rules, one lattice size per level. lattice_cubature draws fixed-seed shifts, then for each level
 * asks LatticeRule::apply for every shift's mean of f times the Jacobian. apply builds the points
 * in batches, maps them through Region and calls f once a batch. A level's value is the mean over
 * shifts and its error three standard errors, floored by rounding. The loop stops on convergence,
 * a NaN, an infinity, or when the next level would exceed the budget; the rule's evaluation count
 * runs across all levels.
 */
#include "integration/cubature_lattice.hpp"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "integration/lattice_vectors.hpp"
#include "numerics/compensated_sum.hpp"
#include "numerics/constants.hpp"

namespace orvane::PreciseCubature {

namespace {

using numerics::eps;

// Points evaluated in one batch at most.
constexpr std::int64_t largest_batch = std::int64_t{1} << 16;

// Standard errors in the reported error (see the header).
constexpr double standard_errors = 3.0;

// A uniform double in [0, 1) from the top 53 bits of the generator, the same on every
// platform (the standard fixes mt19937_64's output, not its distributions').
double uniform(std::mt19937_64& generator) { return static_cast<double>(generator() >> 11) * 0x1p-53; }

// One shifted lattice rule: the mean of f times the Jacobian, and of its absolute value.
struct ShiftedRule {
    double mean = 0.0;
    double magnitude = 0.0;
    bool defined = true;  // no limit was NaN
};

// Keeps its point, Jacobian and value buffers between calls, so later levels reuse their storage.
class LatticeRule {
public:
    LatticeRule(const VectorBatchFunction& f, Region& region, std::size_t d)
        : f_(f), region_(region), d_(d), t_(d) {}

    // `stop` is not reset here, so a divergence seen by one shift stays set for the level's later
    // shifts.
    ShiftedRule apply(std::size_t level, const std::vector<double>& shift, Shortfall& stop) {
        const std::int64_t n = lattice::sizes[level];
        const std::int64_t* z = lattice::vectors[level];
        numerics::CompensatedSum sum;
        for (std::int64_t first = 0; first < n; first += largest_batch) {
            // For a rule of n = 70000 points this gives two batches, 65536 points and then 4464.
            const std::int64_t count = std::min(largest_batch, n - first);
            points_.resize(static_cast<std::size_t>(count) * d_);
            jacobians_.resize(static_cast<std::size_t>(count));
            values_.resize(static_cast<std::size_t>(count));
            for (std::int64_t k = 0; k < count; ++k) {
                for (std::size_t i = 0; i < d_; ++i) {
                    // The i-th coordinate of point k is (k z_i mod n) / n plus the shift, wrapped
                    // into [0, 1). For example, k = 50, z_i = 3, n = 127 and shift 0.9 give 23/127
                    // + 0.9 ≈ 1.081, which wraps to 0.081.
                    double u = static_cast<double>((first + k) * z[i] % n) / static_cast<double>(n) + shift[i];
                    u -= std::floor(u);
                    // With u = 0.081, folded = 1 - |0.162 - 1| = 0.162, and u = 0.919 gives the
                    // same value.
                    const double folded = 1.0 - std::fabs(2.0 * u - 1.0);
                    // Strictly inside the cube, so that f is never evaluated on the boundary.
                    t_[i] = std::clamp(folded, numerics::smallest_normal, 1.0 - 0.5 * eps);
                }
                jacobians_[static_cast<std::size_t>(k)] =
                    region_.map(t_.data(), &points_[static_cast<std::size_t>(k) * d_]);
                // The Region map returns NaN only for a NaN limit, and the batch is dropped before
                // f is called.
                if (std::isnan(jacobians_[static_cast<std::size_t>(k)])) {
                    return {0.0, 0.0, false};
                }
            }
            f_(points_.data(), values_.data(), static_cast<std::size_t>(count));
            evaluations_ += count;
            for (std::size_t p = 0; p < values_.size(); ++p) {
                const double value = values_[p];
                if (std::isnan(value)) {
                    stop = Shortfall::not_a_number;
                } else if (std::isinf(value) && stop == Shortfall::none) {
                    stop = Shortfall::divergence;
                }
                // f = 0 stays 0 where the Jacobian of an infinite range overflows.
                sum.add(value == 0.0 ? 0.0 : value * jacobians_[p]);
            }
        }
        return {sum.value() / static_cast<double>(n), sum.magnitude() / static_cast<double>(n), true};
    }

    std::int64_t evaluations() const { return evaluations_; }

private:
    const VectorBatchFunction& f_;
    Region& region_;
    std::size_t d_;
    std::vector<double> t_;
    std::vector<double> points_;
    std::vector<double> jacobians_;
    std::vector<double> values_;
    std::int64_t evaluations_ = 0;
};

}  // namespace

std::int64_t lattice_first_step_evaluations() {
    return static_cast<std::int64_t>(lattice_shifts) * lattice::sizes[0];
}

std::size_t lattice_dimensions() { return lattice::dimensions; }

Estimate lattice_cubature(const VectorBatchFunction& f, Region& region, std::size_t d, const Options& options) {
    // The fixed seed gives the same shifts, and so the same result, on every call.
    std::mt19937_64 generator(20061);
    std::vector<std::vector<double>> shifts(lattice_shifts, std::vector<double>(d));
    for (std::vector<double>& shift : shifts) {
        std::generate(shift.begin(), shift.end(), [&] { return uniform(generator); });
    }
    LatticeRule rule(f, region, d);
    // Returned as it stands when even the first level exceeds the budget.
    Estimate best{0.0, numerics::inf, 0, Shortfall::budget};
    for (std::size_t level = 0; level < lattice::levels; ++level) {
        const std::int64_t cost = static_cast<std::int64_t>(lattice_shifts) * lattice::sizes[level];
        // A level either runs whole or not at all.
        if (rule.evaluations() + cost > options.max_evaluations) {
            break;
        }
        Shortfall stop = Shortfall::none;
        numerics::CompensatedSum sum;
        double magnitude = 0.0;
        std::vector<double> means;
        for (const std::vector<double>& shift : shifts) {
            const ShiftedRule shifted = rule.apply(level, shift, stop);
            // A NaN from any shift ends the call at once with a NaN value.
            if (!shifted.defined || stop == Shortfall::not_a_number) {
                return {numerics::nan, numerics::inf, rule.evaluations(), Shortfall::not_a_number};
            }
            means.push_back(shifted.mean);
            sum.add(shifted.mean);
            magnitude += shifted.magnitude;
        }
        const double value = sum.value() / static_cast<double>(lattice_shifts);
        double squares = 0.0;
        for (double mean : means) {
            squares += (mean - value) * (mean - value);
        }
        // The sample variance over the shifts with lattice_shifts - 1 degrees of freedom, divided
        // by the shift count, gives the variance of their mean.
        const double spread = std::sqrt(squares / static_cast<double>(lattice_shifts - 1) /
                                        static_cast<double>(lattice_shifts));
        magnitude /= static_cast<double>(lattice_shifts);
        const double error = std::max(standard_errors * spread, 50.0 * eps * magnitude);
        best = {value, error, rule.evaluations(), stop};
        if (stop != Shortfall::none) {
            return best;
        }
        // Finite values can still overflow when summed, and that is reported as divergence.
        if (!std::isfinite(value)) {
            best.shortfall = Shortfall::divergence;
            return best;
        }
        // Besides the tolerances, the estimate also converges once its error is within rounding of
        // the mean of |f| times the Jacobian.
        if (error <= std::max({options.atol, options.rtol * std::fabs(value), 100.0 * eps * magnitude})) {
            return best;
        }
        // Set for the next level, so a budget break or running out of levels reports a shortfall.
        best.shortfall = Shortfall::budget;
    }
    best.evaluations = rule.evaluations();
    return best;
}

}  // namespace orvane::PreciseCubature
