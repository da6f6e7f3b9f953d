#pragma once

#include <cstddef>
#include <functional>

namespace orvane {

// A function of d variables as a precise routine sees it, handed the points
// of one step at a time: point j's coordinates are points[j*d] to
// points[j*d + d - 1], and it writes f(point j) to values[j] for j < count,
// in order. The routine knows d; the function is told it when bound.
using VectorBatchFunction = std::function<void(const double* points, double* values, std::size_t count)>;

}  // namespace orvane
