#pragma once

#include <functional>
#include <stdexcept>
#include <string>

// The error kinds a core routine throws. Each carries a fixed English
// message; routines test their numeric arguments before the first
// evaluation and never catch anything thrown by the function they evaluate.
namespace orvane {

// A numeric argument out of range, or an unknown method name. The text is
// also kept whole, since a method name may hold NUL characters, at which
// what() would cut it short.
class InvalidArgument : public std::invalid_argument {
public:
    explicit InvalidArgument(const std::string& text) : std::invalid_argument(text), text_(text) {}

    const std::string& text() const noexcept { return text_; }

private:
    std::string text_;
};

// A result that does not exist (a limit that was not found).
using RuntimeError = std::runtime_error;

// An empty RealFunction was evaluated.
using BadCall = std::bad_function_call;

}  // namespace orvane
