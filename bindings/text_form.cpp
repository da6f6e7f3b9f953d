#include "text_form.hpp"

#include <charconv>
#include <cmath>

namespace orvane::bindings {

// to_chars writes as printf does in the C locale, whatever locale Python
// set (de_DE would turn 2.5 into 2,5).
std::string format_general(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, written.ptr);
}

}  // namespace orvane::bindings
