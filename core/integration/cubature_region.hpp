#pragma once

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "integration/cubature.hpp"
#include "numerics/constants.hpp"

namespace orvane::PreciseCubature {

// The region of integration as the image of the unit cube: x_i = l_i + (u_i - l_i) t_i
// between finite limits (which may depend on x_0 .. x_{i-1}), x_i = l_i + (1 - t_i) / t_i
// towards +inf (mirrored towards -inf), x_i = s / (1 - s^2), s = 2 t_i - 1, on the whole line.
//
// Smoothed, the finite ranges of the coordinates before the last one with a function as a
// limit take t_i through 3 t^2 - 2 t^3 first (Korobov's polynomial transformation, 1963,
// Number-theoretic methods in approximate analysis), whose Jacobian 6 t (1 - t) vanishes at
// both ends: a later coordinate's width that shrinks to 0 like a square root at the end of
// such a range, as a disk's or a ball's does, becomes an analytic integrand there, where the
// rules would converge slowly on the square root. A width that shrinks linearly (a triangle,
// a simplex) needs no smoothing, and is integrated better without it.
class Region {
public:
    Region(const std::vector<Limit>& lower, const std::vector<Limit>& upper)
        : lower_(lower), upper_(upper), smoothable_(last_function(lower, upper)), last_t_(lower.size()),
          last_x_(lower.size()), last_jacobians_(lower.size() + 1, 1.0), last_lo_(lower.size()),
          last_hi_(lower.size()) {}

    // Whether smoothing would change the map: some limit after the first is a function.
    bool smoothable() const { return smoothable_ > 0; }

    void smooth(bool on) {
        smoothed_ = on ? smoothable_ : 0;
        valid_ = 0;
        limits_valid_ = 0;
    }

    // x from t, coordinate after coordinate (a limit may read the ones
    // before), and the Jacobian dx/dt; NaN when a limit is NaN there. The
    // leading coordinates t shares with the previous call's are not mapped
    // again, nor the limits of the next one: a product rule's points share
    // them in runs, and a limit given as a function is then called once a run.
    double map(const double* t, double* x) {
        const std::size_t d = lower_.size();
        std::size_t start = 0;
        while (start < valid_ && t[start] == last_t_[start]) {
            x[start] = last_x_[start];
            ++start;
        }
        double jacobian = last_jacobians_[start];
        const bool same_limits = start < d && start < limits_valid_;
        valid_ = start;  // until this call's coordinates are in place
        limits_valid_ = start;
        for (std::size_t i = start; i < d; ++i) {
            const double lo = i == start && same_limits ? last_lo_[i] : limit(lower_[i], x);
            const double hi = i == start && same_limits ? last_hi_[i] : limit(upper_[i], x);
            last_lo_[i] = lo;
            last_hi_[i] = hi;
            limits_valid_ = i + 1;
            if (std::isnan(lo) || std::isnan(hi)) {
                return numerics::nan;
            }
            x[i] = coordinate(i, lo, hi, t[i], jacobian);
            last_t_[i] = t[i];
            last_x_[i] = x[i];
            last_jacobians_[i + 1] = jacobian;
        }
        valid_ = d;
        return jacobian;
    }

    // Whether every limit is a number (the first coordinate's always are): x_i is then a
    // function of t_i alone.
    bool separable() const { return smoothable_ == 0; }

    // x_i at t_i in a separable region, multiplying `jacobian` by dx_i/dt_i.
    double coordinate(std::size_t i, double t, double& jacobian) const {
        return coordinate(i, lower_[i].value, upper_[i].value, t, jacobian);
    }

private:
    double coordinate(std::size_t i, double lo, double hi, double s, double& jacobian) const {
        if (lo > hi) {
            std::swap(lo, hi);
            jacobian = -jacobian;
        }
        if (std::isfinite(lo) && std::isfinite(hi)) {
            if (i < smoothed_) {
                jacobian *= 6.0 * s * (1.0 - s);
                s = s * s * (3.0 - 2.0 * s);
            }
            jacobian *= hi - lo;
            return lo + (hi - lo) * s;
        }
        if (std::isfinite(lo)) {
            jacobian /= s * s;
            return lo + (1.0 - s) / s;
        }
        if (std::isfinite(hi)) {
            jacobian /= s * s;
            return hi - (1.0 - s) / s;
        }
        if (lo < hi) {
            const double centred = 2.0 * s - 1.0;
            const double gap = (1.0 - centred) * (1.0 + centred);
            jacobian *= 2.0 * (1.0 + centred * centred) / gap / gap;
            return centred / gap;
        }
        jacobian = 0.0;  // both the same infinity: an empty range
        return lo;
    }

    static std::size_t last_function(const std::vector<Limit>& lower, const std::vector<Limit>& upper) {
        std::size_t last = 0;
        for (std::size_t i = 0; i < lower.size(); ++i) {
            if (lower[i].function || upper[i].function) {
                last = i;
            }
        }
        return last;
    }

    static double limit(const Limit& limit, const double* preceding) {
        return limit.function ? limit.function(preceding) : limit.value;
    }

    const std::vector<Limit>& lower_;
    const std::vector<Limit>& upper_;
    std::size_t smoothable_;  // the coordinates before the last with a function as a limit
    std::size_t smoothed_ = 0;  // the coordinates smoothed: none or those
    // The previous call's t, x and Jacobians after each coordinate, valid for valid_
    // coordinates, and its limits, valid for limits_valid_.
    std::vector<double> last_t_;
    std::vector<double> last_x_;
    std::vector<double> last_jacobians_;
    std::size_t valid_ = 0;
    std::vector<double> last_lo_;
    std::vector<double> last_hi_;
    std::size_t limits_valid_ = 0;
};

}  // namespace orvane::PreciseCubature
