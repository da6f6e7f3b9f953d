#pragma once

#include <cstddef>
#include <cstdint>

#include "estimate.hpp"
#include "integration/cubature.hpp"
#include "integration/cubature_region.hpp"
#include "vector_batch_function.hpp"

// The integral over the unit cube's image by randomly shifted rank-1 lattice rules, for
// dimensions where subdivision costs too much (the caller decides where).
//
// A rank-1 lattice rule averages f over the n points {k z / n}, k < n, for a generating
// vector z (integration/lattice_vectors.hpp: n prime, z built component by component by the
// fast algorithm of D. Nuyens and R. Cools (2006), "Fast algorithms for component-by-component
// construction of rank-1 lattice rules in shift-invariant reproducing kernel Hilbert spaces",
// Math. Comp. 75, 903-920). Each of 16 independent uniform shifts Delta gives one estimate
// from the points {k z / n + Delta}, folded by the baker's transform t -> 1 - |2 t - 1| so
// that f need not be periodic (F. J. Hickernell (2002), "Obtaining O(N^-2+eps) convergence for
// lattice quadrature rules", Monte Carlo and Quasi-Monte Carlo Methods 2000, 274-289). The
// value is their mean; the shifts are independent and each estimate unbiased, so the error is
// three standard errors of that mean (a t variable of 15 degrees of freedom exceeds 3 with
// probability about 0.009): a statistical estimate, not a bound. n grows from 127 by about
// doubling until the error meets the tolerance or the budget is spent. The shifts come from
// a fixed seed, so a call is repeatable.
namespace orvane::PreciseCubature {

inline constexpr std::size_t lattice_shifts = 16;

// The evaluations of the first, smallest rule.
std::int64_t lattice_first_step_evaluations();

// Dimensions the generating vectors serve.
std::size_t lattice_dimensions();

Estimate lattice_cubature(const VectorBatchFunction& f, Region& region, std::size_t d, const Options& options);

}  // namespace orvane::PreciseCubature
