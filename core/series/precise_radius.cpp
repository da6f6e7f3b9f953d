#include "series/precise_stages.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

#include "numerics/constants.hpp"
#include "numerics/least_squares.hpp"

namespace orvane::PreciseSeries::detail {

namespace {

using numerics::inf;
using numerics::nan;

// Points (x, y) for a straight-line fit, of which only the last few count.
struct Points {
    std::vector<double> x;
    std::vector<double> y;

    void add(double xi, double yi) {
        x.push_back(xi);
        y.push_back(yi);
    }

    void keep_last(std::size_t count) {
        if (x.size() > count) {
            const auto drop = static_cast<std::ptrdiff_t>(x.size() - count);
            x.erase(x.begin(), x.begin() + drop);
            y.erase(y.begin(), y.begin() + drop);
        }
    }
};

// The local radii 1 / y_k^(1/power) growing at least like k^0.4 mark
// coefficients falling faster than geometrically.
constexpr double entire_growth = 0.4;
// Mercer and Roberts's radii of a complex pair of order m approach R like
// R (1 - (m - 1) / k), growing like k^((m - 1) / k), about k^0.1 for m = 3 at
// k = 20; an entire function of infinite order as exp(sin x) grows its
// radii like log k, about k^0.2 there. Where they only stand in for a verdict
// of ratios of one sign, they must hardly grow at all.
constexpr double entire_pair_growth = 0.18;
constexpr double settled_pairs = 0.05;
// Coefficients accurate enough for the ratios.
constexpr double fit_accuracy = 1e-3;
constexpr std::size_t fit_window = 8;

// The radius from local inverse radii y_k (the ratios' moduli, or Mercer and
// Roberts's B_k) against x = 1/k: the intercept's power-th root, or +inf where
// the local radii grow like k to a power above `growth`.
double intercept_radius(const Points& inverse_radii, double power, double growth) {
    Points local;
    for (std::size_t i = 0; i < inverse_radii.x.size(); ++i) {
        local.add(-std::log(inverse_radii.x[i]), -std::log(inverse_radii.y[i]) / power);
    }
    const numerics::Line line = numerics::fit_line(inverse_radii.x, inverse_radii.y);
    if (line.intercept <= 0.0 || numerics::fit_line(local.x, local.y).slope > growth) {
        return inf;
    }
    return std::pow(line.intercept, -1.0 / power);
}

}  // namespace

double radius_of_convergence(const Coefficients& c) {
    const int count = static_cast<int>(c.values.size());
    const auto at = [&c](int k) { return c.values[static_cast<std::size_t>(k)]; };
    // Asked of k - step too, which may fall before the first coefficient.
    const auto usable = [&](int k) {
        return k >= 0 && k < count && std::isfinite(at(k)) &&
               std::abs(at(k)) * fit_accuracy > c.errors[static_cast<std::size_t>(k)];
    };
    const auto zero = [&](int k) { return std::abs(at(k)) <= 3.0 * c.errors[static_cast<std::size_t>(k)]; };

    std::vector<int> ks;
    for (int k = 1; k < count; ++k) {
        if (usable(k)) {
            ks.push_back(k);
        }
    }
    if (ks.size() < 4) {
        // A polynomial has nothing but zeros past its degree.
        for (int k = 1; k < count; ++k) {
            if (!usable(k) && !zero(k)) {
                return nan;
            }
        }
        return inf;
    }
    // Even and odd functions have every other coefficient zero, 1/(1 + x^4) three in four:
    // ratios that many apart, if the coefficients between are zero within their errors.
    int step = 0;
    for (const int k : ks) {
        step = std::gcd(step, k - ks.front());
    }
    for (int k = ks.front(); k < count && step > 1; ++k) {
        if ((k - ks.front()) % step != 0 && !zero(k)) {
            step = 1;
        }
    }
    step = std::max(step, 1);
    // Domb and Sykes: c_k / c_{k-step} against 1/k. The sign pattern of the last ratios
    // only counts: the first ones may still carry farther singularities' terms (the gamma
    // function about 2).
    Points ratios;
    for (const int k : ks) {
        if (usable(k - step)) {
            ratios.add(1.0 / k, at(k) / at(k - step));
        }
    }
    ratios.keep_last(fit_window);
    const bool positive = std::all_of(ratios.y.begin(), ratios.y.end(), [](double q) { return q > 0.0; });
    const bool negative = std::all_of(ratios.y.begin(), ratios.y.end(), [](double q) { return q < 0.0; });
    // Mercer and Roberts: B_k^2 = (c_{k+1} c_{k-1} - c_k^2) / (c_k c_{k-2} - c_{k-1}^2).
    Points pair_radii;
    for (int k = 3; k + 1 < count; ++k) {
        if (usable(k - 2) && usable(k - 1) && usable(k) && usable(k + 1)) {
            const double b2 = (at(k + 1) * at(k - 1) - at(k) * at(k)) / (at(k) * at(k - 2) - at(k - 1) * at(k - 1));
            if (std::isfinite(b2)) {
                pair_radii.add(1.0 / k, std::sqrt(std::abs(b2)));
            }
        }
    }
    pair_radii.keep_last(fit_window);
    if ((positive || negative) && ratios.x.size() >= 3) {
        Points inverse_radii;
        for (std::size_t i = 0; i < ratios.x.size(); ++i) {
            inverse_radii.add(ratios.x[i], std::abs(ratios.y[i]));
        }
        const double radius = intercept_radius(inverse_radii, step, entire_growth);
        // Ratios of one sign that run off to 0 can be a stretch between two sign
        // changes of slowly turning coefficients (an essential singularity, as
        // exp(1/(x - 2)) has at 2), which Mercer and Roberts's sequence still
        // resolves: where it settles, it is trusted over the ratios' verdict.
        if (std::isinf(radius) && pair_radii.x.size() >= 3) {
            return std::min(radius, intercept_radius(pair_radii, 1.0, settled_pairs));
        }
        return radius;
    }
    if (pair_radii.x.size() < 3) {
        // A complex pair whose coefficients vanish periodically (atan about 1 has c_4 =
        // c_8 = 0) leaves too few runs of four: the root test, whose power-of-k factor
        // biases it by about 1/k.
        Points sizes;
        for (const int k : ks) {
            sizes.add(k, std::log(std::abs(at(k))));
        }
        sizes.keep_last(fit_window);
        return std::exp(-numerics::fit_line(sizes.x, sizes.y).slope);
    }
    return intercept_radius(pair_radii, 1.0, entire_pair_growth);
}

}  // namespace orvane::PreciseSeries::detail
