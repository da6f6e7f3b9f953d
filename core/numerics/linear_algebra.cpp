/*
 * Finds a right singular vector for the smallest singular value of a column-major rows-by-cols
 * matrix. Householder reflections reduce A to a triangle R with the same A^T A but only min(rows,
 * cols) rows; one-sided Jacobi rotations then make R's columns mutually orthogonal while the same
 * rotations accumulate in V. The column of V matching R's shortest column is returned.
 */
#include "numerics/linear_algebra.hpp"

#include <algorithm>
#include <cmath>

#include "numerics/constants.hpp"

namespace orvane::numerics {

std::vector<double> smallest_singular_vector(std::vector<double> A, std::size_t rows, std::size_t cols) {
    const auto at = [&A, rows](std::size_t i, std::size_t j) -> double& { return A[j * rows + i]; };
    for (std::size_t j = 0; j < cols && j < rows; ++j) {
        double squares = 0.0;
        for (std::size_t i = j; i < rows; ++i) {
            squares += at(i, j) * at(i, j);
        }
        const double norm = std::sqrt(squares);
        // A column already zero from row j down needs no reflection.
        if (norm == 0.0) {
            continue;
        }
        // alpha takes the sign opposite to the diagonal, so v[0] = a_jj - alpha adds magnitudes
        // instead of cancelling, which also keeps vv above 0 whenever norm is.
        const double alpha = at(j, j) > 0.0 ? -norm : norm;
        std::vector<double> v(rows - j);
        for (std::size_t i = j; i < rows; ++i) {
            v[i - j] = at(i, j);
        }
        v[0] -= alpha;
        double vv = 0.0;
        for (const double x : v) {
            vv += x * x;
        }
        for (std::size_t k = j; k < cols; ++k) {
            double dot = 0.0;
            for (std::size_t i = j; i < rows; ++i) {
                dot += v[i - j] * at(i, k);
            }
            // Each column k >= j is reflected by I - 2 v v^T / vv, which zeroes column j below the
            // diagonal.
            const double factor = 2.0 * dot / vv;
            for (std::size_t i = j; i < rows; ++i) {
                at(i, k) -= factor * v[i - j];
            }
        }
    }
    const std::size_t n = std::min(rows, cols);
    std::vector<double> R(n * cols, 0.0);
    for (std::size_t j = 0; j < cols; ++j) {
        // Only the upper triangle is copied; below it the reflections left zeros up to rounding.
        for (std::size_t i = 0; i <= std::min(j, n - 1); ++i) {
            R[j * n + i] = at(i, j);
        }
    }
    std::vector<double> V(cols * cols, 0.0);
    for (std::size_t j = 0; j < cols; ++j) {
        V[j * cols + j] = 1.0;
    }
    const auto rotate = [](double* x, double* y, std::size_t length, double c, double s) {
        for (std::size_t i = 0; i < length; ++i) {
            const double xi = x[i];
            x[i] = c * xi - s * y[i];
            y[i] = s * xi + c * y[i];
        }
    };
    // Columns this small are zero to working precision; rotating them only repeats rounding.
    double total = 0.0;
    for (const double v : R) {
        total += v * v;
    }
    const double negligible = eps * eps * total;
    for (int sweep = 0; sweep < 30; ++sweep) {
        bool rotated = false;
        for (std::size_t p = 0; p + 1 < cols; ++p) {
            for (std::size_t q = p + 1; q < cols; ++q) {
                double alpha = 0.0;
                double beta = 0.0;
                double gamma = 0.0;
                for (std::size_t i = 0; i < n; ++i) {
                    alpha += R[p * n + i] * R[p * n + i];
                    beta += R[q * n + i] * R[q * n + i];
                    gamma += R[p * n + i] * R[q * n + i];
                }
                // Pairs already orthogonal to working precision, or with a column too small to
                // matter, are skipped, so a sweep with no rotation ends the loop.
                if (std::abs(gamma) <= eps * std::sqrt(alpha * beta) || alpha <= negligible || beta <= negligible) {
                    continue;
                }
                rotated = true;
                const double zeta = (beta - alpha) / (2.0 * gamma);
                // t is the smaller root of t^2 + 2 zeta t - 1 = 0, the angle that zeroes gamma;
                // beyond 1e150, zeta * zeta would overflow, and 0.5 / zeta is the root's limit
                // there.
                const double t = std::abs(zeta) > 1e150 ? 0.5 / zeta
                                                        : std::copysign(1.0, zeta) / (std::abs(zeta) + std::sqrt(1.0 + zeta * zeta));
                const double c = 1.0 / std::sqrt(1.0 + t * t);
                rotate(&R[p * n], &R[q * n], n, c, c * t);
                rotate(&V[p * cols], &V[q * cols], cols, c, c * t);
            }
        }
        if (!rotated) {
            break;
        }
    }
    std::size_t smallest = 0;
    double least = inf;
    // After the rotations, the squared column norms of R are the squared singular values; a tie
    // keeps the lowest index.
    for (std::size_t j = 0; j < cols; ++j) {
        double norm = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            norm += R[j * n + i] * R[j * n + i];
        }
        if (norm < least) {
            least = norm;
            smallest = j;
        }
    }
    // Column smallest of V, a unit vector because each rotation has c^2 + s^2 = 1.
    return {V.begin() + static_cast<std::ptrdiff_t>(smallest * cols),
            V.begin() + static_cast<std::ptrdiff_t>((smallest + 1) * cols)};
}

}  // namespace orvane::numerics
