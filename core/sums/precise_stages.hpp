#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../batch_function.hpp"
#include "../estimate.hpp"
#include "numerics/constants.hpp"

// The pieces of the precise sum of an infinite range (see precise.hpp): what
// the terms read so far look like, and one estimate of the sum per method.
namespace orvane::PreciseSums::detail {

// What the last half of the terms a_0 .. a_{m-1} shows.
enum class Pattern {
    vanishing,    // all zero
    not_falling,  // the largest |a| of the last quarter is not below the second's
    growing,      // not falling, and |a_{i+1} / a_i| at least 1 and not falling either (2^k)
    alternating,  // the signs alternate
    linear,       // one sign, ratios a_{i+1} / a_i settling below 1
    power,        // one sign, 1 / (1 - a_{i+1} / a_i) growing linearly in i, like k^-p
    irregular,    // none of these
};

struct Shape {
    Pattern pattern = Pattern::irregular;
    double power = numerics::nan;  // p of a power pattern
};

Shape shape_of(const std::vector<double>& terms);

// A value with its estimated absolute error; the error is infinite when the
// method could not form one.
struct Candidate {
    double value = numerics::nan;
    double error = numerics::inf;
};

// The compensated sum of the terms with a geometric bound on the rest from
// the largest of the last ratios |a_{i+1} / a_i| (infinite unless below 1).
Candidate partial_sum(const std::vector<double>& terms);

// Gregory's form of the Euler-Maclaurin formula: the first half of the terms
// summed, the integral of f from the middle term's k on, and Gregory's
// differences of the second half, with what the integral returned.
struct Gregory {
    Candidate estimate;
    Shortfall integral_shortfall = Shortfall::none;
    double integral_value = numerics::nan;
    double integral_error = numerics::inf;
    std::int64_t evaluations = 0;
};

Gregory euler_maclaurin(const BatchFunction& f, double start, const std::vector<double>& terms, double rtol,
                        double atol, std::int64_t max_evaluations);

}  // namespace orvane::PreciseSums::detail
