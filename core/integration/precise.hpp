#pragma once

#include <cstdint>
#include <vector>

#include "../batch_function.hpp"
#include "../estimate.hpp"

// Globally adaptive Gauss-Kronrod quadrature with extrapolation by Wynn's
// epsilon algorithm: the method of R. Piessens, E. de Doncker-Kapenga,
// C. W. Ueberhuber and D. K. Kahaner (1983), "QUADPACK: A Subroutine Package
// for Automatic Integration", Springer, sections 2.2 and 3.4 (the 21-point
// Kronrod extension of the 10-point Gauss rule, Kronrod 1965; the epsilon
// algorithm, P. Wynn 1956, "On a device for computing the e_m(S_n)
// transformation"). Infinite ranges are mapped onto (0, 1] by
// x = a + (1 - t) / t, as in that book's section 2.2.1.
//
// The range is cut at the breakpoints into pieces (an infinite piece keeps
// the unit next to its finite end as a finite piece; both ends infinite cut
// at -1 and 1), each piece is evaluated whole and then refined once (as
// below) unless its first samples alone show it smooth: its components of degree 13 to 20
// along polynomials orthonormal on the nodes (a sequence of null rules,
// J. Berntsen and T. O. Espelid, 1991, "Error estimation in automatic
// quadrature routines", ACM TOMS 17) fall off pair by pair to below the
// tolerance, as the Legendre coefficients of a resolved f do (the evidence of
// P. Gonnet, 2010, "Increasing the reliability of adaptive quadrature using
// explicit interpolants", ACM TOMS 37), and its error meets the tolerance.
// From then on the interval with the largest error estimate is refined,
// wherever it lies. Where its components of the highest degrees fall off
// (the last pair at most an eighth of the largest and below the one before),
// the degree rises before the interval splits (the doubly adaptive strategy
// of Gonnet, 2010, and T. O. Espelid, 2003, "Doubly adaptive quadrature
// routines based on Newton-Cotes rules", BIT 43): the next of the nested 43-
// and 87-point extensions of the 21-point rule (T. N. L. Patterson, 1968,
// "The optimum addition of points to quadrature formulae", Math. Comp. 22)
// keeps every sample and adds 22 or 44, raising the degree of exactness
// from 31 to 65 and 131, where a bisection costs 42 new samples. Otherwise,
// and under the 87-point rule, the interval is bisected. Where two neighbouring nodes differ by at least twice as
// much as the nodes beside them, the gap between them is first bisected with
// single samples while the difference across it keeps half its size, down
// to neighbouring doubles: a jump is then cut out, its two sides evaluated as
// intervals of their own, and the gap kept with an error of the jump times
// its width (a steep but continuous f loses the difference within a few
// samples and is bisected as before; no search repeats where one failed, or
// runs in the gaps next to an interval's ends, where end-point singularities
// look steep at every level). A half whose samples
// are all far below the value its parent found at its centre keeps an error
// of that value's size until it is explored (a peak at a bisection point is
// straddled by the nodes of both halves). While f has been 0 at every node,
// the pieces are bisected three times before the zeros are believed (mass
// between the first nodes). When the error concentrates at a point, the sums
// of successive levels of refinement there are extrapolated to their limit.
//
// The error of an interval is the Gauss-Kronrod difference |K - G|, or a
// tenth of an odd null rule's result where that is larger, scaled as
// in the book, resasc * min(1, (200 |K - G| / resasc)^p) with resasc the
// Kronrod integral of |f - mean f|, and never below 50 eps times the
// integral of |f|. The book takes p = 1.5; here p = 2: the 21-point result is
// exact to degree 31 against the 10-point one's 19, so on a resolved interval
// its error falls like |K - G|^1.6, which the squared, scaled difference
// still exceeds for every |K - G| above 3e-12 resasc. On the published test
// set of bench/precise_integral_problems.py it bounded the true error on 56
// of 57 problems while sparing the book's estimate a level of refinement.
// Where the components of degree 13 to 20 fall off pair by pair, the error
// is at most what their decay predicts: ten times the size of the last pair
// times the slowest rate seen to the fourth power (the rule misses
// components from degree 32 on, six pairs up; Berntsen and Espelid
// extrapolate null rules alike). An extended rule's error is the difference
// from the smaller rule's value, scaled in the same way (squared: the larger
// rule's degree is about twice the smaller's), at most what the decay of its
// own eight highest components predicts where they fall pair by pair (the
// power two thirds of the pairs up to the first component it misses: 8 for
// 43 points, 15 for 87), and at least their size where they do not fall,
// since a symmetric difference cannot see samples antisymmetric about the
// centre. The extrapolated error is the spread of
// the newest extrapolated value from the three before it, or from as many
// as there are, counted three times over (4 sums give 2 values; the book
// waits for 6 sums); a limit is not taken while the sum is still less
// accurate than its size, unless it lies so far from the sum that the
// integral diverges. The nodes leave 0.22% of an interval unsampled at each
// end; where f is known at an end (its parent's centre, a jump's side), what
// the interpolant of its samples misses there, times that width, is added to
// its error (a kink in that gap fooled both halves).
// |K - G| depends on the sums f(c + u) + f(c - u) alone, and samples
// antisymmetric about the centre c (floor, frac) make it exactly 0; the odd
// null rule, which vanishes on polynomials of degree 18 and less, reads the
// differences (J. Berntsen, T. O. Espelid and T. Sorevik, 1991, "Error
// estimation in automatic quadrature routines", ACM TOMS 17, combine null
// rules of both parities for this reason).
// The total meets the tolerance when it is at most max(atol, rtol |I|), or
// within rounding of the integral of |f| (so that cancellation cannot make a
// tolerance unreachable).
//
// It is fooled, returning a wrong value as converged, by a peak or
// oscillation so narrow that it falls between all the nodes of the first
// steps (no rule that samples f can exclude that; breakpoints can name it).
// It falls short, returning its estimate with the shortfall, on intervals
// that become too small to hold distinct nodes before the error settles, or
// halves that keep agreeing with their parents at an error already small
// (roundoff), on integrals that diverge or values that are infinite
// (divergence; a point whose mass stays the same over the last halvings, as
// 1/x at 0, is divergence too, looked for every ten halvings from the 40th
// to the 100th and at a roundoff stop), when max_evaluations is
// spent (budget), and on a NaN from f, which stops the work at once. A piece
// too narrow for distinct nodes (1 on [1e15, 1e15 + 1]) gets one sample at
// its midpoint with an error of its whole value, and an infinite piece
// refined past x = 1e300 at its far end holds mass that no double can
// reach (1/(x log^2 x) on [e, inf)): both fall short (resolution).
namespace orvane::PreciseIntegration {

struct Options {
    double rtol = 1e-10;
    double atol = 0.0;
    std::int64_t max_evaluations = 1'000'000;
};

// Evaluations of the first step on each piece of the range.
inline constexpr std::int64_t evaluations_per_piece = 21;

// The integral of f over [a, b] (either may be infinite; a > b gives the
// negated integral, a == b gives 0 with no evaluation), taken piece by piece
// between the interior breakpoints `points` (any order; repeats count once).
// f is never evaluated at a, b, a breakpoint or an infinite point. The
// arguments are tested before anything is evaluated: NaN bounds, a negative
// or NaN tolerance, a breakpoint not strictly between a and b, and a budget
// below the first step's evaluations throw InvalidArgument.
Estimate integral(const BatchFunction& f, double a, double b, const std::vector<double>& points,
                  const Options& options);

}  // namespace orvane::PreciseIntegration
