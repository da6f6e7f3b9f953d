#pragma once

#include <complex>
#include <cstddef>
#include <vector>

// The AAA rational approximation (Nakatsukasa, Sete and Trefethen, 2018,
// The AAA algorithm for rational approximation) of real samples: support
// points chosen greedily where the residual is largest, weights from the
// smallest singular vector of the Loewner matrix of the other samples. Its
// poles follow f's poles and branch cuts, so that it continues f off the
// samples far better than a polynomial.
//
// Caveats: no error estimate (compare fits to different tolerances or
// subsets of the samples); it can place spurious poles (Froissart doublets)
// with tiny residues near the samples when they carry noise, which the
// tolerance, at or above that noise, keeps rare; the cost grows like the
// samples times the support points cubed, so both stay small.
namespace orvane::numerics {

// The rational function in barycentric form
// r(z) = sum w_j f_j / (z - z_j) / sum w_j / (z - z_j),
// which interpolates f_j at the support points z_j where the weights are not
// zero. At a support point itself the formula is 0/0 (NaN): callers evaluate
// off them (fitted values there are f_j).
struct Rational {
    std::vector<double> support;
    std::vector<double> values;
    std::vector<double> weights;

    // Written out in real arithmetic: the library's complex division, careful about
    // overflow that cannot happen here, took most of the time.
    std::complex<double> operator()(std::complex<double> z) const {
        double numerator_re = 0.0;
        double numerator_im = 0.0;
        double denominator_re = 0.0;
        double denominator_im = 0.0;
        for (std::size_t j = 0; j < support.size(); ++j) {
            const double dx = z.real() - support[j];
            const double scale = weights[j] / (dx * dx + z.imag() * z.imag());
            const double term_re = scale * dx;
            const double term_im = -scale * z.imag();
            numerator_re += term_re * values[j];
            numerator_im += term_im * values[j];
            denominator_re += term_re;
            denominator_im += term_im;
        }
        return std::complex<double>(numerator_re, numerator_im) / std::complex<double>(denominator_re, denominator_im);
    }

    double operator()(double x) const {
        double numerator = 0.0;
        double denominator = 0.0;
        for (std::size_t j = 0; j < support.size(); ++j) {
            const double term = weights[j] / (x - support[j]);
            numerator += term * values[j];
            denominator += term;
        }
        return numerator / denominator;
    }
};

// The fit of y at x (distinct) with at most min(most_support, size / 2)
// support points, stopping once every residual is at most tolerance times
// the largest |y|.
Rational aaa(const std::vector<double>& x, const std::vector<double>& y, double tolerance, std::size_t most_support);

}  // namespace orvane::numerics
