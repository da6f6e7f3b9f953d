#pragma once

#include <array>
#include <cstddef>
#include <vector>

// The modified Clenshaw-Curtis rule for the Fourier integral of f over one
// interval (Piessens and Branders, 1975, Computation of oscillating
// integrals, J. Comput. Appl. Math. 1; the rule of QUADPACK's oscillatory
// integrators, Piessens et al., 1983, sec. 2.2.3): f is interpolated at the
// 25 interior Chebyshev points of degree 26 of the interval (Fejer's second
// rule's points, so that f is never evaluated at an end, where it may be
// singular), p = sum a_k T_k, and the integral of
// p(t) e^(i theta t) over [-1, 1] is formed exactly, theta being omega times
// the half-width. Its cost does not depend on omega.
//
// For theta at least the degree, from the moments I_k = integral of
// T_k(t) e^(i theta t), by the recurrence that integration by parts of
// T_k = T'_{k+1} / (2(k+1)) - T'_{k-1} / (2(k-1)) gives, stable forwards
// while k stays below theta. Below that the product p(t) e^(i theta t) is
// resolved by a Chebyshev interpolant of degree degree + 2 theta + 16 (its
// coefficients fall below rounding there) and integrated by Clenshaw-Curtis.
//
// The error is the smaller of the modulus of the difference from the rule
// on the 12 interior points of degree 13 among them (a bound in practice for smooth
// f, and a pessimistic one once f is resolved) and tail_bound of f's
// coefficients (O'Hara and Smith, 1968, Error estimation in the
// Clenshaw-Curtis quadrature formula, Comput. J. 11: the integral of the
// interpolant times a weight of modulus at most 1 misses by at most twice
// the sum of the coefficients beyond the degree, which the last three,
// doubled again, stand for while they fall at least geometrically), never
// below 50 eps times the integral of |f| over 1 + theta, the size of the
// rounding of the moments' sum. The rule converges fast for f smooth on the
// interval; near a singular end only halving reduces the error (see
// precise_fourier_adaptive.hpp for what is done there).
namespace orvane::PreciseIntegration::detail {

constexpr std::size_t fourier_rule_size = 25;

// The nodes inside (lo, hi), from hi down to lo.
std::array<double, fourier_rule_size> fourier_nodes(double lo, double hi);

// The values at the nodes of the embedded rule of 12 points, from those at all nodes.
std::vector<double> fourier_coarse(const double* values);

struct FourierPiece {
    double lo = 0.0;
    double hi = 0.0;
    double cosine = 0.0;  // the integral of f(x) cos(omega x)
    double sine = 0.0;    // the integral of f(x) sin(omega x)
    double error = 0.0;   // for both
    double magnitude = 0.0;  // the integral of |f|
};

// 4 (|b_{n-2}| + |b_{n-1}| + |b_n|) for the coefficients b_0 .. b_n of a
// Chebyshev interpolant on [-1, 1]: the error estimate of an integral of it
// against a weight of modulus at most 1, before scaling to the interval.
double tail_bound(const std::vector<double>& b);

// The rule on [lo, hi] from f at its nodes.
FourierPiece apply_fourier_rule(double lo, double hi, double omega, const double* values);

}  // namespace orvane::PreciseIntegration::detail
