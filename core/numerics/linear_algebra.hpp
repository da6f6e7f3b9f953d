#pragma once

#include <cstddef>
#include <vector>

// Small dense linear algebra, column-major, for the least-squares problems
// of the precise methods (tens of columns, hundreds of rows).
namespace orvane::numerics {

// The right singular vector (unit length) of the smallest singular value
// of the rows x cols matrix A: Householder QR, then one-sided Jacobi
// rotations on R until its columns are orthogonal (Demmel and Veselic,
// 1992, Jacobi's method is more accurate than QR), the accumulated
// rotations being A's right singular vectors.
//
// Caveats: O(rows cols^2 + sweeps cols^3), for small cols only; at most 30
// sweeps; columns of R below eps times its norm count as zero and are not
// rotated, so among several singular values at rounding level the vector
// returned is one of theirs, not a particular one. Its sign is arbitrary.
std::vector<double> smallest_singular_vector(std::vector<double> A, std::size_t rows, std::size_t cols);

}  // namespace orvane::numerics
