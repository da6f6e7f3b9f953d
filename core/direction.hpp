#pragma once

#include <string>
#include <string_view>

#include "errors.hpp"

namespace orvane {

// The side or sides from which a precise routine approaches x.
enum class Direction { both, left, right };

// "both", "left" or "right"; any other text is an InvalidArgument.
inline Direction parse_strict_direction(std::string_view text) {
    if (text == "both") {
        return Direction::both;
    }
    if (text == "left") {
        return Direction::left;
    }
    if (text == "right") {
        return Direction::right;
    }
    throw InvalidArgument("direction must be 'both', 'left' or 'right', not '" + std::string(text) + "'");
}

}  // namespace orvane
