#pragma once

#include <algorithm>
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
// When a limit is a function and `smoothing` is asked, finite ranges take t_i through 3 t^2 - 2 t^3 first (Korobov's
// polynomial transformation, 1963, Number-theoretic methods in approximate analysis), whose
// Jacobian 6 t (1 - t) vanishes at both ends: a width that shrinks to 0 like a square root
// at the end of a range, as a disk's or a ball's does, becomes an analytic integrand there,
// where the rules would converge slowly on the square root. (Lattice rules are not
// asked: in many dimensions the product of these Jacobians has a large variance.)
class Region {
public:
    Region(const std::vector<Limit>& lower, const std::vector<Limit>& upper, bool smoothing)
        : lower_(lower), upper_(upper), smoothed_(smoothing && (has_function(lower) || has_function(upper))) {}

    // x from t, coordinate after coordinate (a limit may read the ones
    // before), and the Jacobian dx/dt; NaN when a limit is NaN there.
    double map(const double* t, double* x) const {
        double jacobian = 1.0;
        for (std::size_t i = 0; i < lower_.size(); ++i) {
            double lo = limit(lower_[i], x);
            double hi = limit(upper_[i], x);
            if (std::isnan(lo) || std::isnan(hi)) {
                return numerics::nan;
            }
            if (lo > hi) {
                std::swap(lo, hi);
                jacobian = -jacobian;
            }
            double s = t[i];
            if (std::isfinite(lo) && std::isfinite(hi)) {
                if (smoothed_) {
                    jacobian *= 6.0 * s * (1.0 - s);
                    s = s * s * (3.0 - 2.0 * s);
                }
                x[i] = lo + (hi - lo) * s;
                jacobian *= hi - lo;
            } else if (std::isfinite(lo)) {
                x[i] = lo + (1.0 - s) / s;
                jacobian /= s * s;
            } else if (std::isfinite(hi)) {
                x[i] = hi - (1.0 - s) / s;
                jacobian /= s * s;
            } else if (lo < hi) {
                const double centred = 2.0 * s - 1.0;
                const double gap = (1.0 - centred) * (1.0 + centred);
                x[i] = centred / gap;
                jacobian *= 2.0 * (1.0 + centred * centred) / gap / gap;
            } else {
                x[i] = lo;  // both the same infinity: an empty range
                jacobian = 0.0;
            }
        }
        return jacobian;
    }

private:
    static bool has_function(const std::vector<Limit>& limits) {
        return std::any_of(limits.begin(), limits.end(), [](const Limit& limit) { return bool(limit.function); });
    }

    static double limit(const Limit& limit, const double* preceding) {
        return limit.function ? limit.function(preceding) : limit.value;
    }

    const std::vector<Limit>& lower_;
    const std::vector<Limit>& upper_;
    bool smoothed_;
};

}  // namespace orvane::PreciseCubature
