#pragma once

#include <cstddef>
#include <vector>

// Wynn's epsilon algorithm (Wynn, 1956, On a device for computing the
// e_m(S_n) transformation): eps_{-1}^(n) = 0, eps_0^(n) = s_n,
// eps_{c+1}^(n) = eps_{c-1}^(n+1) + 1 / (eps_c^(n+1) - eps_c^(n)).
// The even column 2k is Shanks' transformation e_k, exact for a sequence
// that is its limit plus k geometric terms; it accelerates linearly
// convergent and alternating sequences, not logarithmically convergent ones
// (errors like a power of 1/n: use Levin's u there).
//
// Caveats: the odd columns are auxiliary and diverge when the sequence
// converges. An exactly repeated value divides by zero; the entry becomes
// infinite, and two columns on the rule returns the repeated value. Once
// the differences of a column reach the rounding of its entries the next
// columns amplify noise: callers stop there (the table holds what it
// computed, not a verdict) and estimate the error from the spread of
// successive even entries.
namespace orvane::numerics {

// Columns eps_0 .. eps_last (fewer when the sequence is short) of the
// table of s: column c has s.size() - c entries, entry n being eps_c^(n),
// which uses s_n .. s_{n+c}.
std::vector<std::vector<double>> wynn_epsilon(const std::vector<double>& s, std::size_t last);

}  // namespace orvane::numerics
