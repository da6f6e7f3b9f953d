#pragma once

#include <functional>
#include <stdexcept>

// The error kinds a core routine throws. Each carries a fixed English
// message; routines test their numeric arguments before the first
// evaluation and never catch anything thrown by the function they evaluate.
namespace orvane {

// A numeric argument out of range, or an unknown method name.
using InvalidArgument = std::invalid_argument;

// A result that does not exist (a limit that was not found).
using RuntimeError = std::runtime_error;

// An empty RealFunction was evaluated.
using BadCall = std::bad_function_call;

}  // namespace orvane
