"""Writes core/integration/gauss_kronrod_21.hpp: the 21-point Kronrod extension of the
10-point Gauss-Legendre rule on [-1, 1], and an odd null rule on its nodes, computed here at
60 digits with mpmath.

The ten Gauss nodes are the roots of the Legendre polynomial P10. The eleven Kronrod nodes are
the roots of the Stieltjes polynomial E11, the monic polynomial of degree 11 orthogonal to
x^k P10(x) for k = 0..10 (Kronrod, 1965, "Nodes and weights of quadrature formulas"). The weights
of both rules make them exact on as many monomials as they have nodes (the 21-point rule is then
exact to degree 31, which the script checks).

The odd null rule weighs the differences f(x) - f(-x) at the ten positive nodes so that it
vanishes on every polynomial of degree 18 or less (Berntsen, Espelid and Sorevik, 1991, "Error
estimation in automatic quadrature routines", ACM TOMS 17: null rules of both parities, since
samples symmetric about the centre hide from every even one). It is scaled to the Euclidean norm
of the Kronrod-minus-Gauss weights, so that both read noise alike.

    python tools/make_gauss_kronrod.py
"""

from pathlib import Path
from typing import Any

import mpmath as mp  # type: ignore[import-untyped]

# An mpmath number.
Number = Any

mp.mp.dps = 60
N = 10
LOWEST_NULL_DEGREE = 13
OUTPUT = Path(__file__).resolve().parent.parent / "core" / "integration" / "gauss_kronrod_21.hpp"


def moment(k: int) -> Number:
    """The integral of x^k over [-1, 1]."""
    return mp.mpf(0) if k % 2 else mp.mpf(2) / (k + 1)


def weights_for(nodes: list[Number]) -> list[Number]:
    """Weights that make the rule on these nodes exact below degree len(nodes): solved on the
    Legendre polynomials, better conditioned than monomials at many nodes."""
    size = len(nodes)
    matrix = mp.matrix([[mp.legendre(k, x) for x in nodes] for k in range(size)])
    return list(mp.lu_solve(matrix, mp.matrix([2 if k == 0 else 0 for k in range(size)])))


def polynomial_roots(coefficients: list[Number]) -> list[Number]:
    """Real roots, descending, of a polynomial given by its coefficients from the highest degree."""
    roots = mp.polyroots(coefficients, maxsteps=400, extraprec=400)
    return sorted((mp.re(r) for r in roots), reverse=True)


def legendre_coefficients(n: int) -> list[Number]:
    """P_n's coefficients, highest degree first."""
    return list(reversed(mp.taylor(lambda x: mp.legendre(n, x), 0, n)))


def stieltjes_coefficients(n: int) -> list[Number]:
    """E_{n+1}, monic: x^(n+1) + c_n x^n + ... + c_0 with int x^k P_n E_{n+1} = 0 for k <= n."""
    p = list(reversed(legendre_coefficients(n)))  # lowest degree first

    def integral_with_p(k: int) -> Number:
        return sum(c * moment(i + k) for i, c in enumerate(p))

    matrix = mp.matrix([[integral_with_p(k + j) for j in range(n + 1)] for k in range(n + 1)])
    rhs = mp.matrix([-integral_with_p(k + n + 1) for k in range(n + 1)])
    c = list(mp.lu_solve(matrix, rhs))
    return [mp.mpf(1)] + list(reversed(c))


def odd_null_weights(nodes: list[Number], kronrod_weights: list[Number], gauss_weights: list[Number]) -> list[Number]:
    """v with sum v_k x_k^j = 0 for odd j <= 17 over the positive nodes x_k, v_9 = 1 before
    scaling to the norm of the Kronrod-minus-Gauss weights on all 21 nodes."""
    positive = nodes[:N]
    matrix = mp.matrix([[x ** (2 * j + 1) for x in positive[: N - 1]] for j in range(N - 1)])
    rhs = mp.matrix([-positive[N - 1] ** (2 * j + 1) for j in range(N - 1)])
    v = list(mp.lu_solve(matrix, rhs)) + [mp.mpf(1)]
    difference = [kronrod_weights[k] - (gauss_weights[k // 2] if k % 2 else 0) for k in range(N)]
    target = mp.sqrt(2 * sum(d * d for d in difference) + kronrod_weights[N] ** 2)
    return [x * target / mp.sqrt(2 * sum(y * y for y in v)) for x in v]


def orthonormal_null_rules(nodes: list[Number], weights: list[Number], lowest: int) -> list[list[Number]]:
    """Rules r_k (k = lowest..20) with r_k,i = w_i q_k(x_i), where q_0..q_20 are orthonormal
    under sum w_i u(x_i) v(x_i), q_k of degree k (Gram-Schmidt on the Legendre polynomials,
    twice). r_k vanishes on every polynomial of degree below k, and r_k applied to f is f's
    component along q_k (Berntsen and Espelid, 1991, sequences of null rules)."""
    basis: list[list[Number]] = []
    for k in range(len(nodes)):
        v = [mp.legendre(k, x) for x in nodes]
        for _ in range(2):
            for q in basis:
                projection = sum(w * a * b for w, a, b in zip(weights, v, q))
                v = [a - projection * b for a, b in zip(v, q)]
        norm = mp.sqrt(sum(w * a * a for w, a in zip(weights, v)))
        basis.append([a / norm for a in v])
    # Odd rules are 0 at the centre; Gram-Schmidt leaves rounding there.
    return [[w * q_i if abs(q_i) > mp.mpf(10) ** -40 else mp.mpf(0) for w, q_i in zip(weights, basis[k])]
            for k in range(lowest, len(nodes))]


def kronrod_rule(n: int) -> tuple[list[Number], list[Number], list[Number], list[Number]]:
    """The (2n + 1)-point Kronrod extension of the n-point Gauss rule: Kronrod nodes in
    decreasing order, their weights, Gauss nodes, their weights; exactness and interlacing checked."""
    gauss = polynomial_roots(legendre_coefficients(n))
    kronrod = sorted(gauss + polynomial_roots(stieltjes_coefficients(n)), reverse=True)
    kronrod_weights = weights_for(kronrod)
    gauss_weights = weights_for(gauss)
    for k in range(3 * n + 2):
        assert abs(sum(w * x**k for w, x in zip(kronrod_weights, kronrod)) - moment(k)) < mp.mpf(10) ** -50
    # The nodes interlace: Kronrod's odd positions (counting from 0 at the largest) are Gauss's.
    assert all(abs(kronrod[2 * i + 1] - gauss[i]) < mp.mpf(10) ** -50 for i in range(n))
    return kronrod, kronrod_weights, gauss, gauss_weights


def literal(x: Number) -> str:
    return mp.nstr(x, 25, min_fixed=-mp.inf, max_fixed=mp.inf) if x != 0 else "0.0"


def c_array(name: str, values: list[Number]) -> list[str]:
    """The lines that declare a C++ array of doubles."""
    return [f"inline constexpr double {name}[{len(values)}] = {{", *(f"    {literal(v)}," for v in values), "};", ""]


def main() -> None:
    kronrod, kronrod_weights, _, gauss_weights = kronrod_rule(N)
    null = odd_null_weights(kronrod, kronrod_weights, gauss_weights)
    for k in range(19):
        assert abs(sum(w * (x**k - (-x) ** k) for w, x in zip(null, kronrod))) < mp.mpf(10) ** -50
    # In increasing x, the order in which the integrator keeps its samples.
    increasing = [-x for x in kronrod[:N]] + [mp.mpf(0)] + list(reversed(kronrod[:N]))
    increasing_weights = kronrod_weights[:N] + [kronrod_weights[N]] + list(reversed(kronrod_weights[:N]))
    rules = orthonormal_null_rules(increasing, increasing_weights, LOWEST_NULL_DEGREE)
    for degree, rule in enumerate(rules, LOWEST_NULL_DEGREE):
        for k in range(degree):
            assert abs(sum(r * x**k for r, x in zip(rule, increasing))) < mp.mpf(10) ** -45
    # The interpolant through the 21 samples at x = 1: Lagrange's basis there.
    end = [mp.fprod((1 - xj) / (xi - xj) for j, xj in enumerate(increasing) if j != i) for i, xi in enumerate(increasing)]
    for k in range(21):
        assert abs(sum(e * x**k for e, x in zip(end, increasing)) - 1) < mp.mpf(10) ** -40

    half = kronrod[: N + 1]  # x >= 0, the last being 0
    lines = [
        "#pragma once",
        "",
        "// Generated by tools/make_gauss_kronrod.py (mpmath, 60 digits); do not edit.",
        "// The 21-point Kronrod extension of the 10-point Gauss-Legendre rule on [-1, 1]:",
        "// nodes x >= 0 in decreasing order (the rule also uses -x), the last one 0.",
        "// Nodes 1, 3, 5, 7, 9 are the Gauss rule's, with gauss_weights.",
        "namespace orvane::PreciseIntegration::gauss_kronrod_21 {",
        "",
        *c_array("nodes", half),
        *c_array("kronrod_weights", kronrod_weights[: N + 1]),
        *c_array("gauss_weights", gauss_weights[: N // 2]),
        "// Weights of f(x) - f(-x) at nodes[0..9] in an odd null rule exact to degree 18,",
        "// scaled to the norm of the Kronrod-minus-Gauss weights.",
        *c_array("odd_null_weights", null),
        f"// Null rules on the 21 nodes in increasing x, of degrees {LOWEST_NULL_DEGREE} to 20: rule j vanishes on",
        f"// every polynomial of degree below {LOWEST_NULL_DEGREE} + j and gives f's component along the",
        "// orthonormal polynomial of that degree under the Kronrod weights (on [-1, 1]).",
        f"inline constexpr double null_rules[{2 * N + 1 - LOWEST_NULL_DEGREE}][{2 * N + 1}] = {{",
        *("    {" + ", ".join(literal(r) for r in rule) + "}," for rule in rules),
        "};",
        "",
        "// The degree-20 interpolant through the samples at the 21 nodes in increasing x,",
        "// evaluated at x = 1 (reversed, at x = -1).",
        *c_array("end_weights", end),
        "}  // namespace orvane::PreciseIntegration::gauss_kronrod_21",
        "",
    ]
    OUTPUT.write_text("\n".join(lines))


if __name__ == "__main__":
    main()
