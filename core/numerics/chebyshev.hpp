#pragma once

#include <vector>

// Interpolation at Chebyshev points of the second kind (Trefethen, 2013,
// Approximation Theory and Approximation Practice, ch. 2 to 4).
//
// Caveats: the coefficients come from an O(N^2) cosine sum, accurate to
// about sqrt(N) eps times the largest value (the rounding level below which
// they are noise), fine for the degrees up to a few hundred used here.
namespace orvane::numerics {

// Point j of degree N, cos(pi j / N), written as a sine so that the points
// are symmetric about 0 exactly and nest: point j of degree N is point 2j
// of degree 2N. They run from 1 down to -1.
double chebyshev_point(int j, int degree);

// The coefficients b_0 .. b_N of the interpolant sum b_k T_k(x) through
// the values at the N + 1 points of degree N, in the points' order:
// b_k = (2 / N) sum'' v_j cos(pi j k / N), the first and last terms and
// coefficients halved. Needs N >= 1.
std::vector<double> chebyshev_coefficients(const std::vector<double>& values);

// The Clenshaw-Curtis weights w_0 .. w_N on the points of even degree N:
// sum w_j g(point j) is the integral over [-1, 1] of g's interpolant
// (Trefethen, 2000, Spectral Methods in MATLAB, ch. 12). O(N^2) once, then
// O(N) a function, where interpolating each function costs O(N^2).
std::vector<double> clenshaw_curtis_weights(int degree);

// The coefficients b_0 .. b_{n-1} of the interpolant sum b_k T_k(x) through
// values at the n interior points of degree n + 1 (points 1 .. n, Fejer's
// second rule), which never touch -1 or 1, so that a function singular at an
// end can be sampled. The interpolant is found in the basis of U_k, where the
// points are discretely orthogonal (c_k = (2 / (n + 1)) sum v_j sin(theta_j)
// sin((k + 1) theta_j)), and U_k = 2 (T_k + T_{k-2} + ...) less T_0 for k even.
// Every other point (2, 4, ..., n - 1 of degree n + 1, for n odd) is the
// interior of degree (n + 1) / 2: the rules nest. Needs n >= 1.
std::vector<double> open_chebyshev_coefficients(const std::vector<double>& values);

}  // namespace orvane::numerics
