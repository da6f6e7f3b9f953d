#pragma once

#include <cstddef>
#include <functional>

namespace orvane {

// A function of n variables with m values as a precise routine sees it, handed
// the points of one step at a time: point p's coordinates are points[p*n] to
// points[p*n + n - 1], and it writes f(point p) to values[p*m] to
// values[p*m + m - 1] for p < count, in order. The routine and the function
// agree on n and m when it is bound; a BatchFunction is the case n = m = 1.
using VectorBatchFunction = std::function<void(const double* points, double* values, std::size_t count)>;

}  // namespace orvane
