#include "text_form.hpp"

#include <cmath>
#include <cstdio>

namespace orvane::bindings {

std::string format_general(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

}  // namespace orvane::bindings
