#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "../batch_function.hpp"
#include "../direction.hpp"
#include "../estimate.hpp"

// Gradients, Jacobians and Hessians of a function of several variables, and
// derivatives of a function of one variable at many points, each entry with
// an error estimate.
//
// Method: every entry is a derivative of a function of one variable cut
// from f, taken by the routine of precise.hpp (Ridders' extrapolation,
// steps scaled to the point, the noise floor of f's values), so each entry
// gets its own steps, as Gill, Murray, Saunders and Wright advise (1983,
// "Computing forward-difference intervals for numerical optimization",
// SIAM J. Sci. Stat. Comput. 4(2)), and its own error estimate:
// - df_k/dx_i and d2f/dx_i2: f along coordinate i, s -> f_k(x with x_i = s),
//   at s = x_i; the steps scale to |x_i| exactly as in one variable.
// - d2f/dx_i dx_j, i != j: the polarization identity
//   H_ij = (d_ij - s_i^2 H_ii - s_j^2 H_jj) / (2 s_i s_j), with d_ij the second
//   derivative of t -> f(x + t (s_i e_i + s_j e_j)) at 0 and s_i the power of
//   two nearest below max(|x_i|, 1). Each such entry costs what a diagonal one
//   costs (two points per step), where the four-point mixed difference costs
//   four, and the matrix is symmetric by construction.
// Points that several entries need (x itself for the Hessian, the points of
// one column of a Jacobian for its m rows) are evaluated once.
//
// The error of each entry is that of its one-variable derivative (see
// precise.hpp: a realistic bound once the extrapolation is in its
// asymptotic range, not a guaranteed one), and for an off-diagonal entry
// the sum of the three errors it is made of, scaled as its value. An entry
// meets rtol when its error is at most rtol times the largest magnitude of
// its block (the whole gradient or Hessian, a row of the Jacobian, the
// entry itself for derivatives at many points), so that an entry that is
// zero is judged against its neighbours; its shortfall otherwise is its
// one-variable derivative's reason (roundoff when that one met rtol on its
// own scale but not on the block's).
//
// Work: max_evaluations is shared evenly by the one-variable derivatives
// (for a Jacobian, by its columns); with `batched`, every derivative's next
// points go to f in one call per round, so that a vectorized f is called a
// handful of times in all.
namespace orvane::PreciseDifferentiation {

// f at `count` points of n coordinates each (point p at points[p n ...]),
// writing m values per point (values[p m ...]); n and m are the caller's.
// A BatchFunction is the case n = m = 1.
using VectorFunction = std::function<void(const double* points, double* values, std::size_t count)>;

struct ArrayOptions {
    double rtol = 1e-6;
    std::int64_t max_evaluations = 10'000;
    std::size_t steps_per_batch = 1;
    bool batched = false;
};

struct ArrayEstimate {
    std::vector<double> value;
    std::vector<double> error;
    std::vector<Shortfall> shortfall;  // per entry
    std::int64_t evaluations = 0;
};

// Refuses (InvalidArgument) an empty or non-finite x and a bad option:
// every routine below begins with it; a caller that must evaluate f before
// calling one (to learn the number of its values) calls it first.
void check_arguments(const std::vector<double>& x, const ArrayOptions& options);

// The gradient of f: R^n -> R at x (n = x.size()).
ArrayEstimate gradient(const VectorFunction& f, const std::vector<double>& x, const ArrayOptions& options);

// The Jacobian of f: R^n -> R^m at x, row-major m x n; `center` is f(x),
// already evaluated (its size is m; it counts as one evaluation).
ArrayEstimate jacobian(const VectorFunction& f, const std::vector<double>& x, const std::vector<double>& center,
                       const ArrayOptions& options);

// The Hessian of f: R^n -> R at x, n x n, symmetric.
ArrayEstimate hessian(const VectorFunction& f, const std::vector<double>& x, const ArrayOptions& options);

// The order-th derivative of f: R -> R at each of the points x, from
// `direction`, each as derivative() of precise.hpp would give it.
ArrayEstimate derivatives(const BatchFunction& f, const std::vector<double>& x, int order, Direction direction,
                          const ArrayOptions& options);

}  // namespace orvane::PreciseDifferentiation
