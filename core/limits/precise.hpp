#pragma once

#include <cstdint>
#include <optional>

#include "../batch_function.hpp"
#include "../direction.hpp"
#include "../estimate.hpp"

// Limits of f at a point x (finite or infinite), with an error estimate, an
// infinite limit recognised as such, and a limit that does not exist said
// to not exist.
//
// Method. Each side is a walk on a geometric sequence of distances
// h_k = h_0 2.1^-k towards x (at +-infinity, points t_k = +-2.1^k / h_0
// outwards, with h_k = 1/|t_k|); f is never evaluated at x. h_0 is about 1/2
// (scaled up for |x| > 8), far enough out that f's own rounding stays small
// where the walk starts, and no simple fraction, so that sin(pi/t) or
// cos(pi t) are not sampled at their zeros; the ratio is not 2, whose grid
// shifts the binary digits of 1/t a place per step and so aliases
// t floor(1/t) and sin(1/t). The samples g_k = f(t_k) are extrapolated to
// h = 0 by these transformations, each giving a table of estimates C(k, m)
// from the samples k-m..k:
//   - Richardson extrapolation (Neville's scheme at h = 0), which assumes an
//     expansion in integer powers of h, and a second table in powers of h^2
//     for even expansions: Richardson (1927), "The deferred approach to the
//     limit"; Sidi (2003), Practical Extrapolation Methods, chapter 1.
//   - Wynn's epsilon algorithm (Shanks' transformation), which on a
//     geometric grid is exact for any real powers h^p and for h^p log h:
//     Wynn (1956), "On a device for computing the e_m(S_n) transformation";
//     Brezinski and Redivo-Zaglia (1991), Extrapolation Methods, chapter 2.
//   - Levin's u transformation, for logarithmic convergence such as
//     1/log h: Levin (1973), "Development of non-linear transformations for
//     improving convergence of sequences"; Sidi (2003), chapter 19.
// A cell counts only where its samples move one way with shrinking steps
// (four steps at least). Its error is estimated as twice the largest of its
// distances to its neighbours C(k-1, m), C(k+1, m), C(k, m-1) and of
// C(k-1, m) to C(k-2, m), and never below the rounding of the samples it
// uses. The samples themselves are a last estimate (the last, with the
// spread of the last four as its error, where the steps do not grow) for
// values squeezed towards their limit that no expansion fits (t sin(1/t)),
// and the middle of the last 8 samples within half their range, for
// samples scattered by noise or a small oscillation. A run of equal samples
// is a limit only where the walk settled into it (exp(-x) underflowing to
// 0) or, from the walk's start, after 16 of them (tanh(t / 1e-4) is exactly
// 1 down to t = 0.002); after a jump (a difference quotient whose offset
// rounds away reads exact zeros) it is as far off as the jump. Where the
// samples up to a cell oscillate (as below), its error is at least their
// spread, however closely it fits them by chance (1 + 1e-9 sin(1/t)); such
// a value falls short with divergence. The cell with the smallest error is
// the side's value.
//
// Cancellation in f (values that lose digits as h shrinks) makes the cells
// that use the noisy samples disagree, so their errors grow: the best cell
// lies before the noise, and a walk stops 16 samples after its best cell
// without improving on it (shortfall roundoff). Once a cell is firm (its
// error below a thousandth of the largest of the last four steps where it
// ends), a later cell replaces it only if they agree within both errors,
// and only steady growth over the 10 steps after it is divergence:
// cancellation can make samples smooth again (sqrt(9 + t^2) - 3 rounds to a
// constant 0, cos t - 1 + t^2/2 to t^2/2) and these contradict the firm
// estimate. A walk stops early only at a value its last sample does not
// move away from (exp(x)/x^100 falls towards 0 up to x = 100).
//
// Divergence. A side diverges to +-infinity when its last 10 differences
// g_k - g_k-1 share one sign, the values move away from zero with them,
// and the differences do not shrink: log|g_k - g_k-1| fitted against k has
// a slope above -0.02 (a power h^-p gives p log 2.1, a logarithmic rate
// a log h gives 0) and against log(k + 3) a slope above -1.5 (so that
// 1/log h, whose differences fall like k^-2, converges). Values that grow
// one way up to an overflow (an infinite value, or NaN from a domain error
// such as OverflowError) diverge after as few as two samples (two past a
// firm estimate); values that grow while changing sign up to an overflow
// have no limit.
//
// Non-existence. A side whose samples oscillate (three or more sign changes
// among its last 16 nonzero differences, so that repeated values such as
// sign(sin(1/t)) gives count neither way) with a spread over its last 8 samples not
// below a quarter of the 8 before, and that no estimate fits to 1e-4 of its
// value, has no limit; so does a two-sided limit whose sides disagree by
// more than twice the sum of their errors and more than the larger side's
// tolerance, or whose sides are opposite infinities or one finite and one
// infinite.
//
// The error estimate is the estimated absolute error of a finite value
// (infinite for an infinite value or no limit). The shortfall is none when
// the verdict is sure: a finite value whose error meets
// rtol * max(|value|, largest |f| on the walk up to its best cell), an
// infinite limit, or a limit shown not to exist.
//
// When it fails. A function that looks divergent, or oscillating, on every
// distance the walk reaches and only turns later (1/(t + 1e-9) at 0 looks
// like 1/t down to 1e-9) is misjudged, and so is one whose features lie
// closer to x than h_0 and that the walk passes over. Convergence slower
// than any power of h and than 1/log h (1/log log h) ends by the budget with
// a warning; so does growth as slow as log log h until about 50 samples in.
// A limit that is only reached at distances where f has lost all its digits
// to cancellation is out of reach: the side ends with a roundoff shortfall;
// so is one reached only beyond an overflow (x^100 e^-x at infinity, where
// x^100 overflows before e^-x wins), which ends with a NaN shortfall.
namespace orvane::PreciseLimits {

struct Options {
    double rtol = 1e-10;
    std::int64_t max_evaluations = 1000;
};

// One limit: value +-infinity for an infinite limit, NaN and exists false
// when there is none.
struct SideLimit {
    Estimate estimate;
    bool exists = true;
};

// A two-sided call also returns its one-sided limits.
struct Limit {
    SideLimit limit;
    std::optional<SideLimit> left;
    std::optional<SideLimit> right;
};

// The limit of f at x from `direction`. At +infinity the direction is left
// (or both), at -infinity right (or both). A two-sided call walks the left
// side, then the right, each within half the budget (the right side also
// gets what the left side left). A side on which f is undefined (every
// value NaN, as a domain error gives) is left out: the limit is the other
// side's, as for a limit within f's domain. Throws InvalidArgument for NaN
// x, a direction at an infinite x that contradicts it, rtol not positive
// and finite, or max_evaluations below 2, before any evaluation.
Limit limit(const BatchFunction& f, double x, Direction direction, const Options& options);

}  // namespace orvane::PreciseLimits
