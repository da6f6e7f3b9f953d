#pragma once

#include <cmath>
#include <cstddef>

// The embedded pair of fully symmetric rules of degrees 7 and 5 on the cube
// [-1, 1]^d, d >= 2, of A. C. Genz and A. A. Malik (1980), "An adaptive
// algorithm for numerical integration over an n-dimensional rectangular
// region", J. Comput. Appl. Math. 6, 295-302, section 3. Its generators and
// weights are closed forms in d, taken from that paper; tests/cpp checks
// that the rules integrate every monomial of their degree exactly.
//
// Both rules share the points: the centre; +-lambda2 and +-lambda3 on each
// axis; (+-lambda4, +-lambda4) on each pair of axes; and the 2^d corners
// (+-lambda5, ..., +-lambda5), 2^d + 2d^2 + 2d + 1 in all. A rule is the
// sum over the five orbits of its weight times the sum of f on the orbit,
// times the cube's volume.
namespace orvane::PreciseCubature::genz_malik {

inline const double lambda2 = std::sqrt(9.0 / 70.0);
inline const double lambda3 = std::sqrt(9.0 / 10.0);
inline const double lambda4 = std::sqrt(9.0 / 10.0);
inline const double lambda5 = std::sqrt(9.0 / 19.0);

struct Weights {
    double centre;
    double axis2;  // each point of +-lambda2 on an axis
    double axis3;
    double pair4;  // each point of (+-lambda4, +-lambda4)
    double corner5;
};

inline Weights degree7(std::size_t d) {
    const double n = static_cast<double>(d);
    return {(12824.0 - 9120.0 * n + 400.0 * n * n) / 19683.0, 980.0 / 6561.0, (1820.0 - 400.0 * n) / 19683.0,
            200.0 / 19683.0, 6859.0 / 19683.0 / std::ldexp(1.0, static_cast<int>(d))};
}

inline Weights degree5(std::size_t d) {
    const double n = static_cast<double>(d);
    return {(729.0 - 950.0 * n + 50.0 * n * n) / 729.0, 245.0 / 486.0, (265.0 - 100.0 * n) / 1458.0, 25.0 / 729.0,
            0.0};
}

// A rule of degree 3 on the centre and the lambda3 axis points (it
// integrates x_i^2 exactly, the odd terms vanish by symmetry); with the
// centre alone (degree 1) it gives the lower null rules of the error
// estimate.
inline Weights degree3(std::size_t d) {
    const double n = static_cast<double>(d);
    return {1.0 - 10.0 * n / 27.0, 0.0, 5.0 / 27.0, 0.0, 0.0};
}

inline std::size_t points(std::size_t d) {
    return (std::size_t{1} << d) + 2 * d * d + 2 * d + 1;
}

}  // namespace orvane::PreciseCubature::genz_malik
