#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../batch_function.hpp"

// The stages of the precise Taylor coefficients, whose method and references
// precise.hpp gives: the polynomial interpolants and their monomial
// coefficients, the rational continuation, and the radius of convergence.
namespace orvane::PreciseSeries::detail {

// The first interpolant's degree on each interval; the next ones double it.
constexpr int first_degree = 16;

// f within the budget of evaluations, counting them.
class Sampler {
public:
    Sampler(const BatchFunction& f, std::int64_t max_evaluations) : f_(f), max_(max_evaluations) {}

    bool afford(std::size_t count) const { return used_ + static_cast<std::int64_t>(count) <= max_; }

    void operator()(const std::vector<double>& points, std::vector<double>& values) {
        values.resize(points.size());
        f_(points.data(), values.data(), points.size());
        used_ += static_cast<std::int64_t>(points.size());
    }

    std::int64_t used() const { return used_; }

private:
    const BatchFunction& f_;
    std::int64_t max_;
    std::int64_t used_ = 0;
};

// How an interpolation ended: coefficients that reached the noise, that did
// not by the degree cap, f not finite at a node, or the budget spent.
enum class Outcome { converged, slow, not_a_number, budget };

// f on [a - r, a + r] as a Chebyshev series sum b_j T_j((x - a) / r).
struct Interpolant {
    Outcome outcome = Outcome::not_a_number;
    double radius = 0.0;
    std::vector<double> chebyshev;
    double scale = 0.0;  // the largest |f| at the nodes
    int kept = 0;        // b_j beyond this index lie at the noise level
    double noise = 0.0;  // that level
    std::vector<double> points;
    std::vector<double> values;
};

// Monomial coefficients c_0 .. c_{count-1} about a, from one interval or fit.
struct Coefficients {
    std::vector<double> values;
    std::vector<double> errors;
    std::vector<double> scales;  // |f|'s size on the interval over r^k
    double safety = 1.0;         // the reported error is errors[k] times this
};

// Doubles the degree from first_degree until the coefficients reach the
// noise of f's values, reusing the values at the points of lower degrees.
// Gives up on a NaN or infinite value (f's domain ends inside the
// interval), at degree_cap, or where the budget would be exceeded.
Interpolant interpolate(Sampler& sample, double a, double r, int degree_cap);

// The monomial coefficients about a of an interpolant, terms 0 .. count - 1:
// c_k = sum_j b_j t_jk / r^k, t_jk being the coefficient of x^k in T_j.
Coefficients monomial(const Interpolant& p, int count);

// The coefficients of a rational fit of all the samples on a circle of
// half the estimated radius (or, unknown, of the disc in the widest
// interval's Bernstein ellipse), no wider than half the widest interval. Their
// error is the larger difference from a fit to a hundred times the
// tolerance and from a fit of every other sample, raised where the polynomial
// coefficients `checked` show a larger one: a discrepancy d_k beyond their
// error means an error d_k rho^k of the fit on the circle, which weighs on
// every coefficient.
Coefficients continued_coefficients(const std::vector<Interpolant>& found, double a, double radius,
                                    const Coefficients& checked);

// From the ratios of the accurate coefficients; +inf for an entire function
// or a polynomial, NaN when too few are accurate to tell.
double radius_of_convergence(const Coefficients& c);

}  // namespace orvane::PreciseSeries::detail
