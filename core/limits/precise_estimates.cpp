#include "limits/precise_estimates.hpp"

#include <algorithm>
#include <cmath>

#include "numerics/levin.hpp"
#include "numerics/richardson.hpp"
#include "numerics/wynn_epsilon.hpp"

namespace orvane::PreciseLimits::detail {

namespace {

using numerics::eps;
using numerics::inf;
using numerics::nan;

constexpr std::size_t richardson_orders = 10;
constexpr std::size_t epsilon_orders = 6;  // columns 2, 4, ..., 12
constexpr std::size_t levin_orders = 8;
// Equal samples from the start of the walk make a limit only after this many.
constexpr std::size_t constant_run = 16;

// A table of estimates C(k, m) from samples k - span(m) .. k; order 0 is the
// sample itself. Entries a method cannot form are NaN.
struct Table {
    std::size_t orders = 0;
    std::vector<double> cells;  // (orders + 1) per sample

    double at(std::size_t k, std::size_t m) const { return cells[k * (orders + 1) + m]; }
    double& at(std::size_t k, std::size_t m) { return cells[k * (orders + 1) + m]; }
};

Table make_table(const std::vector<double>& g, std::size_t orders) {
    Table table{orders, std::vector<double>(g.size() * (orders + 1), nan)};
    for (std::size_t k = 0; k < g.size(); ++k) {
        table.at(k, 0) = g[k];
    }
    return table;
}

// Richardson's extrapolation by Neville's scheme: C(k, m) is the value at
// h = 0 of the polynomial of degree m through (h_i, g_i), i = k-m..k.
Table richardson(const std::vector<double>& h, const std::vector<double>& g) {
    return {richardson_orders, numerics::neville_table(h, g, richardson_orders)};
}

// Wynn's epsilon algorithm: C(k, j) = epsilon_2j of samples k-2j..k. A zero
// difference (an exactly repeated value) makes its column infinite, which
// the rule turns into the repeated value two columns on.
Table wynn_epsilon(const std::vector<double>& g) {
    Table table = make_table(g, epsilon_orders);
    const std::vector<std::vector<double>> columns = numerics::wynn_epsilon(g, 2 * epsilon_orders);
    for (std::size_t j = 1; 2 * j < columns.size(); ++j) {
        for (std::size_t n = 0; n < columns[2 * j].size(); ++n) {
            table.at(n + 2 * j, j) = columns[2 * j][n];
        }
    }
    return table;
}

// Levin's u transformation with remainder estimates (i + 1)(g_i - g_i-1):
// C(k, m) uses samples k-m-1..k.
Table levin_u(const std::vector<double>& g) {
    Table table = make_table(g, levin_orders);
    const std::vector<double> remainders = numerics::levin_u_remainders(g);
    for (std::size_t k = 2; k < g.size(); ++k) {
        for (std::size_t m = 1; m <= levin_orders && m + 1 <= k; ++m) {
            table.at(k, m) = numerics::levin(g, remainders, k - m, m);
        }
    }
    return table;
}

// Whether the samples first..last move one way (no step zero: a repeated
// value extrapolates to nothing) with steps that shrink, as they do on the
// way to a limit from one side. An
// extrapolation of steps that do not shrink (a sinusoid in log h, a power
// that grows) finds a value the samples never approach; one of steps that
// change sign extrapolates oscillation or rounding noise.
bool settles(const std::vector<double>& g, std::size_t first, std::size_t last) {
    const auto step = [&g](std::size_t i) { return g[i] - g[i - 1]; };
    const int direction = sign_of(step(last));
    for (std::size_t i = first + 1; i <= last; ++i) {
        if (sign_of(step(i)) != direction || direction == 0) {
            return false;
        }
    }
    const auto size = [&step](std::size_t i) { return std::fabs(step(i)); };
    if (last - first >= 4) {
        return size(last) + size(last - 1) < size(first + 1) + size(first + 2);
    }
    return size(last) < size(first + 1);
}

// The best cell of a table whose order-m cells use span(m) samples before
// their last. Its error is twice the largest of its distances to C(k-1, m),
// C(k, m-1) and C(k+1, m) (where that exists) and the distance from
// C(k-1, m) to C(k-2, m).
template <class Span>
void consider(const Table& table, const std::vector<double>& g, Span span, std::vector<Cell>& best) {
    for (std::size_t k = 0; k < g.size(); ++k) {
        for (std::size_t m = 1; m <= table.orders; ++m) {
            const std::size_t used = span(m);
            if (k < std::max(used + 2, std::size_t{4})) {
                break;
            }
            // Four disagreements, so that noise rarely agrees with itself by chance, and twice
            // the largest, since the smallest of many noisy estimates is biased low.
            const double value = table.at(k, m);
            double error = std::max({std::fabs(value - table.at(k - 1, m)), std::fabs(value - table.at(k, m - 1)),
                                     std::fabs(table.at(k - 1, m) - table.at(k - 2, m))});
            if (k + 1 < g.size()) {
                error = std::max(error, std::fabs(table.at(k + 1, m) - value));
            }
            error *= 2.0;
            const std::size_t first = k - used;
            // Four steps at least: oscillating samples rarely take four one way by chance.
            if (!(error < inf) || !std::isfinite(value) || !settles(g, std::min(first, k - 4), k)) {
                continue;
            }
            const double floor = 8.0 * eps * largest_magnitude(g, first, k);
            const double bounded = std::max(error, floor);
            if (bounded < best[k].error) {
                best[k] = {value, bounded, k};
            }
        }
    }
}

// The jump by which the samples reach a run of equal values g[start..]
// that begins too early in the walk to show it, read from the samples
// farther out: 0 when they settle into the run or are equal to it too.
double jump_from_farther(const std::vector<double>& farther, const std::vector<double>& g, std::size_t start) {
    std::vector<double> before(farther);
    before.insert(before.end(), g.begin(), g.begin() + static_cast<std::ptrdiff_t>(start + 1));
    const std::size_t first = run_start(before, before.size() - 1);
    return first >= 4 && !settles(before, first - 4, first) ? std::fabs(before[first] - before[first - 1]) : 0.0;
}

// The samples themselves: the last with the spread of the last four, for
// values squeezed towards their limit (t sin(1/t)) that no expansion fits.
void consider_samples(const std::vector<double>& g, const std::vector<double>& farther, std::vector<Cell>& best) {
    const auto step = [&g](std::size_t i) { return std::fabs(g[i] - g[i - 1]); };
    for (std::size_t k = 4; k < g.size(); ++k) {
        if (std::max(step(k), step(k - 1)) > std::max(step(k - 2), step(k - 3))) {
            continue;  // steps that grow are not squeezed
        }
        double spread = 0.0;
        for (std::size_t i = k - 3; i < k; ++i) {
            spread = std::max(spread, std::fabs(g[i] - g[k]));
        }
        double bounded = std::max(spread, 8.0 * eps * largest_magnitude(g, k - 3, k));
        if (spread == 0.0) {
            // Equal samples are a limit where the walk settled into them
            // (exp(-x) underflowing to 0) or after a long run of them; after a
            // jump (a difference quotient whose offset rounds away, reading
            // exact zeros of cancellation, not of f) they are as far off as the
            // jump, however long the run, and a short run from the start
            // (tanh(t / 1e-4) is exactly 1 down to t = 0.002) proves nothing.
            // The samples farther out show the jump of a run from the start:
            // (sqrt(1e16 + t) - 1e8) / t is about 5e-9 at t = 2, 0 below t = 1.
            const std::size_t start = run_start(g, k);
            if (start >= 4 && !settles(g, start - 4, start)) {
                bounded = std::max(bounded, step(start));
            } else if (start < 4) {
                if (k + 1 - start < constant_run) {
                    continue;
                }
                bounded = std::max(bounded, jump_from_farther(farther, g, start));
            }
        }
        if (bounded < best[k].error) {
            best[k] = {g[k], bounded, k};
        }
    }
    // The middle of the last 8 samples, within half their range: all that
    // samples scattered by noise (a difference quotient near its rounding)
    // or by a small oscillation say.
    for (std::size_t k = 7; k < g.size(); ++k) {
        const auto [low, high] = std::minmax_element(g.begin() + static_cast<std::ptrdiff_t>(k - 7),
                                                     g.begin() + static_cast<std::ptrdiff_t>(k + 1));
        const double bounded = std::max(0.5 * (*high - *low), 8.0 * eps * largest_magnitude(g, k - 7, k));
        if (*high > *low && bounded < best[k].error) {
            best[k] = {0.5 * *low + 0.5 * *high, bounded, k};
        }
    }
}

}  // namespace

std::size_t run_start(const std::vector<double>& g, std::size_t last) {
    std::size_t start = last;
    while (start > 0 && g[start - 1] == g[last]) {
        --start;
    }
    return start;
}

double largest_magnitude(const std::vector<double>& g, std::size_t first, std::size_t last) {
    double largest = 0.0;
    for (std::size_t i = first; i <= last; ++i) {
        largest = std::max(largest, std::fabs(g[i]));
    }
    return largest;
}

bool is_firm(const Cell& cell, const std::vector<double>& g) {
    double step = 0.0;
    for (std::size_t i = std::max<std::size_t>(cell.end, 4) - 3; i <= cell.end && i < g.size(); ++i) {
        step = std::max(step, std::fabs(g[i] - g[i - 1]));
    }
    return cell.error <= 1e-3 * step;
}

Cell best_cell(const std::vector<double>& h, const std::vector<double>& g, const std::vector<double>& farther) {
    std::vector<Cell> at(g.size());
    consider_samples(g, farther, at);
    consider(richardson(h, g), g, [](std::size_t m) { return m; }, at);
    // Even expansions (most limits at 0 of even or odd quotients) in powers of h^2: twice the
    // order per sample, so the estimate comes from fewer and less noisy samples.
    std::vector<double> squares(h.size());
    std::transform(h.begin(), h.end(), squares.begin(), [](double d) { return d * d; });
    consider(richardson(squares, g), g, [](std::size_t m) { return m; }, at);
    consider(wynn_epsilon(g), g, [](std::size_t j) { return 2 * j; }, at);
    consider(levin_u(g), g, [](std::size_t m) { return m + 1; }, at);
    Cell best;
    for (const Cell& cell : at) {
        const bool agrees = !(std::fabs(cell.value - best.value) > best.error + cell.error);
        if (cell.error < best.error && (agrees || !is_firm(best, g))) {
            best = cell;
        }
    }
    return best;
}

}  // namespace orvane::PreciseLimits::detail
