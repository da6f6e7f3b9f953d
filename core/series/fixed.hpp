#pragma once

#include <utility>
#include <vector>

#include "../real_function.hpp"

// Taylor expansions of f by numerical differentiation, and their evaluation.
//
// A coefficient list holds c_k, the coefficient of (x - a)^k, at index k;
// the centre a travels beside it. Every derivative of order >= 1 comes from
// Differentiation::nth_derivative with the caller's step passed unchanged,
// so the step and order errors are that routine's, raised at the first
// derivative. The coefficients are only as good as a central difference of
// order k with step 2^((k - 1) / 2) h: beyond a dozen terms or so they are
// dominated by rounding, and from k = 171 on k! is +inf in doubles, which
// makes c_k zero (or NaN for a non-finite derivative).
namespace orvane::Series {

// c_0 = f(a), then c_k = f^(k)(a) / k! for k = 1 .. n - 1, in that order.
// n < 1 is rejected before f is called; with n == 1 the step is not used.
// Calls f n (n + 1) / 2 times.
std::vector<double> taylor(const RealFunction& f, double a, int n, double h);

// taylor about +0.0.
std::vector<double> maclaurin(const RealFunction& f, int n, double h);

// The Taylor polynomial of n terms about a, evaluated at x.
double taylor_eval(const RealFunction& f, double a, double x, int n, double h);

// Horner's rule about a at x, each step one fused multiply-add. The empty
// list gives 0.0; a single coefficient is returned without looking at x or
// a, so a non-finite x still yields c_0. Validates nothing.
double taylor_eval_with_coeffs(const std::vector<double>& coefficients, double a, double x);

// Lagrange bound |x - a|^(n+1) max|f^(n+1)(p)| / (n + 1)!, the maximum taken
// over the eleven points p_j = a + j (x - a) / 10, j = 0 .. 10, in that order.
// NaN derivatives are left out of the maximum. n == -1 (order 0) bounds by
// max|f(p)| without looking at h; n == INT_MAX is rejected as an order,
// since n + 1 does not fit. Calls f 11 (n + 2) times for n >= 0.
double taylor_error(const RealFunction& f, double a, double x, int n, double h);

// Ratio test: the mean of |c_i / c_{i+1}| over the last five pairs whose
// later coefficient exceeds 1e-15 in magnitude and whose ratio is finite.
// +inf when there is no such pair (fewer than two coefficients included).
double radius_of_convergence(const std::vector<double>& coefficients);

// A coefficient list with its centre. Holds no reference to the function it
// came from; nothing is checked, so NaN or infinite values are kept as given.
class PowerSeries {
public:
    PowerSeries(std::vector<double> coefficients, double center)
        : coefficients_(std::move(coefficients)), center_(center) {}

    // taylor_eval_with_coeffs(coefficients(), center(), x).
    double evaluate(double x) const;

    const std::vector<double>& coefficients() const { return coefficients_; }
    double center() const { return center_; }

private:
    std::vector<double> coefficients_;
    double center_;
};

// The series of taylor(f, a, n, h) about a; fails as taylor does.
PowerSeries taylor_series(const RealFunction& f, double a, int n, double h);

}  // namespace orvane::Series
