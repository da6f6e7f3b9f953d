#pragma once

#include <vector>

// The least-squares straight line y = intercept + slope x through points
// (x_i, y_i) (Gauss's normal equations, centred on the means so that the
// slope does not lose digits when the x_i are far from 0).
//
// Caveats: no weights and no error estimate; one outlier moves it as much
// as it moves the mean. With all x_i equal (no spread) the slope is taken
// as 0 and the intercept is the mean of y (0 with no points).
namespace orvane::numerics {

struct Line {
    double intercept;
    double slope;
};

Line fit_line(const std::vector<double>& x, const std::vector<double>& y);

}  // namespace orvane::numerics
