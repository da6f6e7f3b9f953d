#pragma once

#include <string>

namespace orvane::bindings {

// A double as a default-formatted C++ output stream writes it in the C
// locale: %g with six significant digits, inf and -inf, and "nan" for every
// NaN whatever its sign bit (glibc would write "-nan"). Used by the text
// forms of LimitResult and PowerSeries, so that both read the same.
std::string format_general(double value);

}  // namespace orvane::bindings
