#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "../estimate.hpp"
#include "../vector_batch_function.hpp"

// Integrals over boxes and regions in d dimensions.
//
// 2 <= d <= 10: globally adaptive subdivision, as in QUADPACK's one-dimensional
// routines (Piessens et al. 1983) and the paper below: boxes are halved, the largest
// error estimates first, until the errors' sum meets the tolerance. One step halves
// every box that the sum cannot meet the tolerance without (the fewest largest errors
// whose removal would leave the rest within it) and evaluates all their points in one
// batch, so that f, when it takes many points at once, is called once a step. The
// first step applies the Gauss-Kronrod product (d = 2, 3) to the whole cube, as QUADPACK
// starts on the whole interval, so that an easy integral costs one box and a harder one
// is first halved along the axis its data choose; the Genz-Malik pair (d >= 4), whose
// few points alone are not trusted, to the cube's two halves along the first axis.
//
// 11 <= d <= 128: randomly shifted lattice rules (integration/cubature_lattice.hpp).
//
// d = 2 and 3: the product of the 15-point Gauss-Kronrod rule (Kronrod 1965) in each
// axis, 225 or 3375 points a box, exact for polynomials of degree 22 in each variable;
// its error is QUADPACK's scaling of the difference from the product of the 7-point Gauss
// rule, resasc min(1, (200 |K - G| / resasc)^1.5), resasc the rule's integral of
// |f - mean f| (pessimistic where f is smooth, so the value is often far better than
// asked). A box is halved along the axis whose Kronrod-minus-Gauss difference (Kronrod in
// the other axes) is largest. Its outermost nodes lie within 0.9915 of the half-width,
// closer to the faces than the Genz-Malik pair's 0.949, so that fewer jumps near a face
// pass unseen.
//
// 3 <= d <= 10: the embedded degree-7/5 pair of fully symmetric rules of
// A. C. Genz and A. A. Malik (1980), "An adaptive algorithm for numerical
// integration over an n-dimensional rectangular region", J. Comput. Appl.
// Math. 6, 295-302 (see genz_malik.hpp), 2^d + 2d^2 + 2d + 1 points a box,
// whose cost grows slowly enough with d. A box is halved along the axis
// where f's fourth divided difference, read off the rule's own axis points,
// is largest (the wider axis on a near tie), as in that paper.
//
// The error of a Genz-Malik box follows the safeguards of J. Berntsen, T. O. Espelid
// and A. Genz (1991), "An adaptive algorithm for the approximate
// calculation of multiple integrals", ACM TOMS 17, 437-451: three null rules
// from the same points (the differences of the rules of degrees 7, 5, 3
// and 1, N1 to N3) show whether the box is resolved. Their ratio
// r = max(N1/N2, N2/N3) is small when f is smooth there: the error is then
// taken as N1 scaled by r (the degree-7 result is that much better than the
// degree-5 one). When r is near or above 1 the box is not resolved and the
// error is the largest of the three. When a box is halved and its value
// differs from its halves' sum by more than its error claimed, the halves'
// errors are scaled up by that factor (the estimate was optimistic there),
// and they never fall below 50 eps times the integral of |f| on them. The
// error is an estimate, not a guarantee: like every rule that samples f, it
// is fooled by a feature narrower than the gaps between the first nodes.
//
// d = 1 is the one-dimensional adaptive Gauss-Kronrod integral of
// integration/precise.hpp, whose error has the meaning given there.
//
// Regions: each coordinate's limits may be numbers, infinite ones included,
// or functions of the coordinates before it. The region is mapped onto the
// unit cube: x_i = l_i + (u_i - l_i) t_i when both limits are finite there,
// x_i = l_i + (1 - t_i) / t_i towards +inf (mirrored towards -inf) and
// x_i = s / (1 - s^2), s = 2 t_i - 1, when both are infinite; f is
// multiplied by the Jacobian of the map (integration/cubature_region.hpp,
// which also smooths square-root edges when limits are functions: from d = 4 on
// always, for the product rule only when the first box falls short plainly mapped
// and its smoothed twin's error is smaller). The
// rules' nodes lie strictly inside each box, so f is never evaluated on the
// boundary of the region.
//
// The total converges when its error is at most max(atol, rtol |I|), or
// within rounding of the integral of |f|. It falls short, returning its
// estimate with the shortfall, when max_evaluations is spent (budget), when
// every box left with error is too thin to hold distinct nodes (roundoff;
// a box too thin along its chosen axis is halved along its widest), when f
// returns an infinity (divergence), and on a NaN from f or from a limit,
// which stops the work at once with a NaN value.
//
// It is fooled, returning a wrong value as converged, by a jump or a peak
// that falls between the nodes of every box that holds it: a jump across a
// box not aligned with its faces is the usual case in several dimensions.
// Limits that follow the jump (callables) make it a face of the region.
namespace orvane::PreciseCubature {

struct Options {
    double rtol = 1e-8;
    double atol = 0.0;
    std::int64_t max_evaluations = 1'000'000;
};

// One limit of a coordinate: a number (which may be infinite) or, when
// `function` is set, a function of the coordinates before it, given as a
// pointer to them. Limits with lower > upper give the negated integral, as
// in one dimension.
struct Limit {
    double value = 0.0;
    std::function<double(const double* preceding)> function;
};

// Evaluations of the first step: one application of the rule of that
// dimension, or the one-dimensional integral's first step.
std::int64_t first_step_evaluations(std::size_t dimension);

// The integral of f over the region lower[i] <= x_i <= upper[i]. Tested
// before anything is evaluated, throwing InvalidArgument: limits of
// different lengths or none, a NaN limit, a function as a limit of the
// first coordinate, a negative or NaN tolerance, and a budget below the
// first step's evaluations. A box of zero width in a coordinate with two
// numbers as limits gives 0 with no evaluation.
Estimate cubature(const VectorBatchFunction& f, const std::vector<Limit>& lower, const std::vector<Limit>& upper,
                  const Options& options);

}  // namespace orvane::PreciseCubature
