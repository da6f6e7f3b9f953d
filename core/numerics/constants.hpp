#pragma once

#include <limits>

// The floating-point constants every precise method uses, under one name each.
namespace orvane::numerics {

inline constexpr double eps = std::numeric_limits<double>::epsilon();
inline constexpr double inf = std::numeric_limits<double>::infinity();
inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// The smallest normal double: below it, relative precision is lost.
inline constexpr double smallest_normal = std::numeric_limits<double>::min();
inline constexpr double pi = 3.141592653589793238462643383279502884;

}  // namespace orvane::numerics
