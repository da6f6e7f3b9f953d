#include "integration/fixed.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "errors.hpp"

namespace orvane::Integration {

namespace {

void require_positive_count(int n) {
    if (n <= 0) {
        throw InvalidArgument("Number of intervals must be positive");
    }
}

// Finite ends whose sum or difference overflows would put points at an
// infinity, outside [a, b]. These are the plain formulas wherever they do not
// overflow, so results there stay bit-identical; where they would, the ends
// are scaled first.
bool overflows(double result, double a, double b) {
    return std::isinf(result) && std::isfinite(a) && std::isfinite(b);
}

double midpoint(double a, double b) {
    const double sum = a + b;
    return overflows(sum, a, b) ? a * 0.5 + b * 0.5 : sum * 0.5;
}

// (b - a) / parts.
double step(double a, double b, double parts) {
    const double width = b - a;
    return overflows(width, a, b) ? b / parts - a / parts : width / parts;
}

// a + k h, the k-th point of a grid. Halving is exact at these magnitudes, so
// forming it at half scale gives the very point that k h would if it fitted.
double node(double a, double k, double h) {
    const double offset = k * h;
    return overflows(offset, k, h) ? (a * 0.5 + k * (h * 0.5)) * 2.0 : a + offset;
}

// The five-point Gauss-Legendre rule on [-1, 1]. The two outer weights are
// the decimals of the published table, one unit in the last place above
// the doubles nearest to (322 +- 13 sqrt 70) / 900; results depend on them.
constexpr double gauss_node_inner = 0.5384693101056831;
constexpr double gauss_node_outer = 0.906179845938664;
constexpr double gauss_weight_centre = 0.5688888888888889;
constexpr double gauss_weight_inner = 0.4786286704993665;
constexpr double gauss_weight_outer = 0.2369268850561891;

// The adaptive recursion. Each interval evaluates its own five points afresh
// (nothing is handed down from the parent), depth first and left before
// right, and a split interval's value is (left half) + (right half).
//
// The first native_depth levels recurse on the call stack, whose returns the
// processor predicts better than the branches of a walk over a stack of our
// own (9% less per evaluation of a C sine, 3% of math.sin). A subtree
// that reaches that depth is walked with the intervals waiting their turn
// kept on the heap: an interval may be split about quad_depth_cap times, and
// a callable that calls quad again nests one descent inside another, which
// on the call stack would overflow it long before Python's recursion limit
// noticed. With 20 levels on the call stack, quads nested as deep as
// Python's default recursion limit allows (about 500) use a quarter of an
// 8 MiB stack.
class AdaptiveSimpson {
public:
    AdaptiveSimpson(const RealFunction& f, int max_depth) : f_(f), max_depth_(max_depth) {}

    double integrate(double a, double b, double tol) { return descend(a, b, tol, 0); }

private:
    static constexpr int native_depth = 20;

    struct Interval {
        double a;
        double b;
        double tol;
        int depth;
    };

    struct Split {
        Interval interval;
        double m;
        double left;
        bool left_done;
    };

    double descend(double a, double b, double tol, int depth) {
        if (depth >= native_depth) {
            return walk({a, b, tol, depth});
        }
        if (const std::optional<double> value = settled_value(a, b, tol, depth)) {
            return *value;
        }
        const double m = midpoint(a, b);
        const double left = descend(a, m, tol * 0.5, depth + 1);
        return left + descend(m, b, tol * 0.5, depth + 1);
    }

    // Kept out of descend, whose every frame would otherwise hold this one's
    // locals too.
    [[gnu::noinline]] double walk(Interval next) {
        for (;;) {
            // Descend along left halves until an interval is accepted.
            std::optional<double> settled;
            while (!(settled = settled_value(next.a, next.b, next.tol, next.depth))) {
                const double m = midpoint(next.a, next.b);
                split_.push_back({next, m, 0.0, false});
                next = {next.a, m, next.tol * 0.5, next.depth + 1};
            }
            double value = *settled;
            // Hand the value up: a left half waits for its sibling, a right
            // half completes its parent's sum.
            for (;;) {
                if (split_.empty()) {
                    return value;
                }
                Split& parent = split_.back();
                if (!parent.left_done) {
                    parent.left = value;
                    parent.left_done = true;
                    const Interval& whole = parent.interval;
                    next = {parent.m, whole.b, whole.tol * 0.5, whole.depth + 1};
                    break;
                }
                value = parent.left + value;
                split_.pop_back();
            }
        }
    }

    // Evaluates the interval [a, b]: its value when it needs no split.
    std::optional<double> settled_value(double a, double b, double tol, int depth) {
        const double fa = f_(a);
        const double fb = f_(b);
        const double m = midpoint(a, b);
        const double fm = f_(m);
        spent_ += 3;
        const double whole = step(a, b, 6.0) * ((4.0 * fm + fa) + fb);
        if (depth >= max_depth_) {
            return whole;
        }
        const double l = midpoint(m, a);
        const double fl = f_(l);
        const double r = midpoint(m, b);
        const double fr = f_(r);
        spent_ += 2;
        const double q = step(a, b, 12.0);
        const double halves = q * ((4.0 * fl + fa) + fm) + q * ((4.0 * fr + fm) + fb);
        // |d| / 15 is |d / 15| to the last bit, so one division serves the
        // test and the correction.
        // Splitting cannot make an infinity of both estimates finite again
        // (one half keeps it); inf - inf would only turn it into NaN.
        if (std::isinf(whole) && halves == whole) {
            return whole;
        }
        const double correction = (halves - whole) / 15.0;
        const bool settled = std::abs(correction) < tol;
        // Splitting cannot repair a NaN estimate, and past the budget it
        // would only spend more: accept the interval as it stands.
        const bool hopeless =
            std::isnan(whole) || std::isnan(halves) || spent_ >= quad_evaluation_budget;
        if (settled || hopeless) {
            return halves + correction;
        }
        return std::nullopt;
    }

    const RealFunction& f_;
    const int max_depth_;
    long long spent_ = 0;
    std::vector<Split> split_;
};

}  // namespace

double trapezoidal(const RealFunction& f, double a, double b, int n) {
    require_positive_count(n);
    const double fa = f(a);
    const double h = step(a, b, n);
    const double fb = f(b);
    double s = (fa + fb) * 0.5;
    for (int i = 1; i < n; ++i) {
        s = s + f(node(a, i, h));
    }
    return h * s;
}

double simpson(const RealFunction& f, double a, double b, int n) {
    require_positive_count(n);
    // 64-bit: raising n = INT_MAX to an even count gives 2^31.
    const std::int64_t m = n % 2 != 0 ? std::int64_t{n} + 1 : std::int64_t{n};
    const double fa = f(a);
    const double h = step(a, b, static_cast<double>(m));
    const double fb = f(b);
    double s = fa + fb;
    for (std::int64_t i = 1; i < m; ++i) {
        const double w = i % 2 != 0 ? 4.0 : 2.0;
        s = s + w * f(node(a, static_cast<double>(i), h));
    }
    return (h * s) / 3.0;
}

double simpson38(const RealFunction& f, double a, double b, int n) {
    require_positive_count(n);
    const int m = std::max(3 * (n / 3), 3);
    const double fa = f(a);
    const double fb = f(b);
    const double h = step(a, b, m);
    double s = fa + fb;
    for (int i = 1; i < m; ++i) {
        const double w = i % 3 == 0 ? 2.0 : 3.0;
        s = s + w * f(node(a, i, h));
    }
    return ((3.0 * s) * h) * 0.125;
}

double gauss_legendre_panel(const RealFunction& f, double lo, double hi) {
    const double c = midpoint(lo, hi);
    const double r = step(lo, hi, 2.0);
    const double f_centre = f(c);
    const double f_inner_up = f(c + gauss_node_inner * r);
    const double f_inner_down = f(c - gauss_node_inner * r);
    const double f_outer_up = f(c + gauss_node_outer * r);
    const double f_outer_down = f(c - gauss_node_outer * r);
    double s = 0.0;
    s = s + gauss_weight_centre * f_centre;
    s = s + gauss_weight_inner * f_inner_up;
    s = s + gauss_weight_inner * f_inner_down;
    s = s + gauss_weight_outer * f_outer_up;
    s = s + gauss_weight_outer * f_outer_down;
    return r * s;
}

double gauss_legendre(const RealFunction& f, double a, double b, int n) {
    require_positive_count(n);
    const double h = step(a, b, n);
    // One panel wider than the largest double: k * h would be 0 * inf.
    if (overflows(h, a, b)) {
        return gauss_legendre_panel(f, a, b);
    }
    double sum = 0.0;
    double k = 0.0;
    for (int panel = 0; panel < n; ++panel) {
        const double lo = node(a, k, h);
        const double hi = lo + h;
        sum = sum + gauss_legendre_panel(f, lo, hi);
        k = k + 1.0;
    }
    return sum;
}

double romberg(const RealFunction& f, double a, double b, int max_iter, double tol) {
    if (max_iter <= 0) {
        throw InvalidArgument("Number of iterations must be positive");
    }
    const int rows = std::min(max_iter, romberg_row_cap);
    // Row i needs only row i - 1, so two rows replace the square table.
    std::vector<double> previous;
    std::vector<double> current;
    previous.reserve(static_cast<std::size_t>(rows));
    current.reserve(static_cast<std::size_t>(rows));

    const double fa = f(a);
    const double fb = f(b);
    // Row i's panels are h = (b - a) / 2^i wide; row 0's trapezoid is the
    // width times the mean of the ends.
    double h = step(a, b, 2.0);
    previous.push_back(h * (fa + fb));
    for (int i = 1; i < rows; ++i, h = h * 0.5) {
        double s = 0.0;
        const std::int64_t panels = std::int64_t{1} << i;
        for (std::int64_t k = 1; k < panels; k += 2) {
            s = s + f(node(a, static_cast<double>(k), h));
        }
        current.assign(1, 0.5 * previous[0] + h * s);
        for (int j = 0; j < i; ++j) {
            const double p = std::ldexp(1.0, 2 * j + 2);
            current.push_back((p * current[j] - previous[j]) / (p - 1.0));
        }
        const double diagonal = current[i];
        // Once a diagonal entry is NaN every later one is too.
        if (std::abs(diagonal - previous[i - 1]) < tol || std::isnan(diagonal)) {
            return diagonal;
        }
        std::swap(previous, current);
    }
    return previous.back();
}

double quad(const RealFunction& f, double a, double b, double tol, int max_depth) {
    if (!(tol > 0.0)) {
        throw InvalidArgument("Tolerance must be positive");
    }
    return AdaptiveSimpson(f, std::min(max_depth, quad_depth_cap)).integrate(a, b, tol);
}

double integrate(const RealFunction& f, double a, double b, std::string_view method, int n) {
    if (method == "simpson" || method == "simps") {
        return simpson(f, a, b, n);
    }
    if (method == "trapezoidal" || method == "trapz") {
        return trapezoidal(f, a, b, n);
    }
    if (method == "simpson38") {
        return simpson38(f, a, b, n);
    }
    if (method == "gauss" || method == "gauss_legendre") {
        return gauss_legendre(f, a, b, n);
    }
    if (method == "romberg") {
        return romberg(f, a, b, n, 1e-10);
    }
    throw InvalidArgument("Unknown integration method: " + std::string(method));
}

}  // namespace orvane::Integration
