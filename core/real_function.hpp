#pragma once

#include <functional>

namespace orvane {

// The function a routine evaluates. Routines take it by const reference,
// call it at the points their contract names and never keep it. An empty
// RealFunction throws std::bad_function_call when evaluated.
using RealFunction = std::function<double(double)>;

}  // namespace orvane
