#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../real_function.hpp"

// Limits of a function of one variable at a finite point and at +-infinity.
//
// Every routine samples f at a fixed list of points, stores the values it can
// use (NaNs never), extrapolates the last three with Aitken's delta-squared
// process and grades the answer by a confidence. None of them validates its
// arguments: x and tol may be any double, NaN and infinities included. The
// routines favour an answer over silence: a walk that never settles still
// reports a limit once three values are stored, and only the confidence says
// how far the values were from settling (1/t at 0 reports 0 with a
// confidence near 4e-20). Callers that need certainty must read it.
namespace orvane::Limits {

enum class Direction : std::int32_t {
    Both = 0,
    Left = 1,
    Right = 2,
};

// Which fields hang together is each routine's business; the record itself
// enforces nothing (exists with an infinite value is a divergence).
struct LimitResult {
    double value;
    bool exists;
    bool is_finite;
    double confidence;
};

// "-", "left", "Left" give Left; "+", "right", "Right" give Right; every
// other text, misspellings included, silently asks for a two-sided limit.
Direction parse_lenient_direction(std::string_view text);

// "-", "-inf", "negative" give minus infinity (false); every other text gives
// plus infinity (true).
bool parse_infinity_direction(std::string_view text);

// The limit of f at x. Left and Right are one walk each; Both walks the left
// side to its end, then the right side, and joins them: the sides agree when
// both values are the same infinity, or both are finite and their relative
// gap is not above 1000 tol. Opposite infinities, one infinite side, a side
// without a limit or a disagreement give the no-limit result. Two finite
// sides whose sum overflows are averaged half by half. Up to 60
// evaluations.
LimitResult limit(const RealFunction& f, double x, Direction direction, double tol);

// The value of limit(); throws RuntimeError "Limit does not exist" when no
// limit was found. An infinite value is returned, not thrown.
double limit_value(const RealFunction& f, double x, Direction direction, double tol);

// One side of limit(): side -1 walks from below, +1 from above, through
// t = x + side * 0.1 * 2^-i for i = 0 to 29. Leading NaNs are passed over, the
// first NaN after a stored value ends the walk. An infinity that follows at
// least three values whose magnitudes each grew by more than 10% is a
// blow-up (confidence 0.8). From five stored values on, the walk stops once
// the last step is below max(1, |last|) tol and smaller than the one before.
LimitResult one_sided_limit(const RealFunction& f, double x, int side, double tol);

// Aitken's delta-squared extrapolation of the last three of `count` values
// (count must be at least 3). A near-zero denominator returns the last
// value unchanged; so does a NaN extrapolation of a non-NaN last value,
// which is what three equal infinities give, and a non-finite extrapolation
// of three finite values. Where (c - b)^2 overflows but c - b does not, the
// correction is formed as (c - b) * ((c - b) / den).
double aitken_estimate(const double* values, std::size_t count);

// The limit of f towards +infinity (positive) or -infinity: always exactly
// 20 evaluations, at +-10, +-100, ..., +-1e20, NaNs skipped. A finite last
// value is always reported as a finite limit, with confidence lowered to
// 0.8 for each of the last two relative steps above tol, so unbounded
// growth that stays finite (f(x) = x) is not recognised as divergence. An
// infinite last value is a divergence only if all stored values strictly
// rise (+inf) or strictly fall (-inf).
LimitResult limit_inf(const RealFunction& f, bool positive, double tol);

}  // namespace orvane::Limits
