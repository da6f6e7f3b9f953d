#pragma once

#include <cstdint>

// What a precise routine returns: its best value, an estimate of the
// absolute error of that value, the evaluations it spent, and whether (and
// why not) the error met the tolerance asked for. Falling short is never an
// error of the routine: the estimate is returned all the same.
namespace orvane {

enum class Shortfall {
    none,         // the error estimate meets the tolerance
    budget,       // max_evaluations would have been exceeded
    roundoff,     // rounding in f's values or in the arithmetic limits the error
    divergence,   // the values grow without bound or do not settle
    not_a_number, // f returned NaN
    oscillation,  // f oscillates on an infinite range without decaying fast
    resolution,   // the points f would need round together or overflow
    overflow,     // the method's own sums overflowed, though f's values are finite
};

struct Estimate {
    double value = 0.0;
    double error = 0.0;
    std::int64_t evaluations = 0;
    Shortfall shortfall = Shortfall::none;

    bool converged() const { return shortfall == Shortfall::none; }
};

}  // namespace orvane
