"""Writes core/integration/kronrod_patterson.hpp: the 43- and 87-point nested extensions of the
21-point Gauss-Kronrod rule on [-1, 1], with null rules on their nodes, computed here with mpmath.

Each extension keeps every node of the rule before it and adds the roots of the polynomial
q of the next degree (22, then 44) that is orthogonal to x^k p(x) for k < deg q, p being the
product of the polynomials whose roots are the nodes so far (P10 E11, then P10 E11 q22):
T. N. L. Patterson, 1968, "The optimum addition of points to quadrature formulae", Math. Comp.
22. The rule on n nodes is then exact to degree n + deg q - 1, and to the next odd degree by
symmetry: 65 for 43 points, 131 for 87, which the script checks. Since p is odd and q even,
q is found as a polynomial in y = x^2.

The null rules are those of tools/make_gauss_kronrod.py on the new node sets: the components
of f of the eight highest degrees along the polynomials orthonormal under the rule's weights;
the end weights give the interpolant of the samples at x = 1.

    python tools/make_kronrod_patterson.py
"""

from pathlib import Path
from typing import Any

import mpmath as mp  # type: ignore[import-untyped]

from make_gauss_kronrod import kronrod_rule, literal, moment, orthonormal_null_rules

# An mpmath number.
Number = Any

OUTPUT = Path(__file__).resolve().parent.parent / "core" / "integration" / "kronrod_patterson.hpp"
NULL_RULES = 8


def product_coefficients(roots: list[Number]) -> list[Number]:
    """The monic polynomial with these roots, coefficients lowest degree first."""
    c = [mp.mpf(1)]
    for r in roots:
        c = [(c[i - 1] if i > 0 else 0) - r * (c[i] if i < len(c) else 0) for i in range(len(c) + 1)]
    return c


def extension(nodes: list[Number]) -> list[Number]:
    """The roots of q, even and monic of degree len(nodes) + 1, with int p q x^k = 0 for
    k <= len(nodes), p having the roots `nodes` (odd in x)."""
    p = product_coefficients(nodes)
    m = (len(nodes) + 1) // 2  # q(x) = y^m + c_{m-1} y^{m-1} + ... + c_0, y = x^2

    def with_p(k: int) -> Number:  # int p(x) x^k dx
        return mp.fsum(c * moment(i + k) for i, c in enumerate(p))

    # p q is odd, so only odd k give equations: x^(2j+1), j < m.
    matrix = mp.matrix([[with_p(2 * i + 2 * j + 1) for i in range(m)] for j in range(m)])
    rhs = mp.matrix([-with_p(2 * m + 2 * j + 1) for j in range(m)])
    c = list(mp.lu_solve(matrix, rhs)) + [mp.mpf(1)]
    ys = mp.polyroots(list(reversed(c)), maxsteps=2000, extraprec=2000)
    assert all(abs(mp.im(y)) < mp.mpf(10) ** -80 and 0 < mp.re(y) < 1 for y in ys)
    xs = [mp.sqrt(mp.re(y)) for y in ys]
    return sorted([-x for x in xs] + xs)


def weights_for(nodes: list[Number]) -> list[Number]:
    """Weights exact on the Legendre polynomials of degree below len(nodes) (better conditioned
    than monomials at 87 nodes)."""
    size = len(nodes)
    matrix = mp.matrix([[mp.legendre(k, x) for x in nodes] for k in range(size)])
    rhs = mp.matrix([2 if k == 0 else 0 for k in range(size)])
    return list(mp.lu_solve(matrix, rhs))


def nested_rule(nodes: list[Number]) -> tuple[list[Number], list[Number], list[bool]]:
    """The extension of the rule on `nodes` (increasing): all nodes increasing, their weights,
    and which are new; its exactness checked."""
    added = extension(nodes)
    merged = sorted(nodes + added)
    weights = weights_for(merged)
    assert all(w > 0 for w in weights)
    degree = 2 * len(merged) - len(nodes)  # len + len(added) - 1, and the odd degree after it
    for k in range(degree + 1):
        assert abs(mp.fsum(w * mp.legendre(k, x) for w, x in zip(weights, merged)) - moment(0) * (k == 0)) < mp.mpf(10) ** -60
    assert abs(mp.fsum(w * mp.legendre(degree + 1, x) for w, x in zip(weights, merged))) > mp.mpf(10) ** -10
    new = set(added)
    return merged, weights, [x in new for x in merged]


def main() -> None:
    mp.mp.dps = 250  # the moments of degree up to 130 in the monomials cancel to about 1e-80
    kronrod, _, _, _ = kronrod_rule(10)
    base = sorted(kronrod)
    rules = []
    nodes = base
    for _ in range(2):
        merged, weights, new = nested_rule(nodes)
        null = orthonormal_null_rules(merged, weights, len(merged) - NULL_RULES)
        for degree, rule in enumerate(null, len(merged) - NULL_RULES):
            for k in range(degree):
                assert abs(mp.fsum(r * mp.legendre(k, x) for r, x in zip(rule, merged))) < mp.mpf(10) ** -45
        # The interpolant through the samples at x = 1: Lagrange's basis there.
        end = [mp.fprod((1 - xj) / (xi - xj) for j, xj in enumerate(merged) if j != i) for i, xi in enumerate(merged)]
        assert all(abs(mp.fsum(e * x**k for e, x in zip(end, merged)) - 1) < mp.mpf(10) ** -60 for k in range(len(merged)))
        rules.append((merged, weights, new, null, end))
        nodes = merged

    def array(name: str, values: list[Any]) -> list[str]:
        return [f"inline constexpr double {name}[{len(values)}] = {{", *(f"    {literal(v)}," for v in values), "};", ""]

    lines = [
        "#pragma once",
        "",
        "// Generated by tools/make_kronrod_patterson.py (mpmath); do not edit.",
        "// The 43- and 87-point nested extensions of the 21-point Gauss-Kronrod rule on [-1, 1],",
        "// exact to degrees 65 and 131: nodes in increasing x, their weights, whether each is new",
        "// or the smaller rule's, and null rules of the eight highest degrees, row by row",
        "// (row j vanishes on every polynomial of degree below size - 8 + j and gives f's",
        "// component along the orthonormal polynomial of that degree under the rule's weights),",
        "// and the interpolant through the samples evaluated at x = 1 (reversed, at x = -1).",
        "namespace orvane::PreciseIntegration::kronrod_patterson {",
        "",
    ]
    for merged, weights, new, null, end in rules:
        n = len(merged)
        lines += array(f"nodes_{n}", merged)
        lines += array(f"weights_{n}", weights)
        lines += [f"inline constexpr bool added_{n}[{n}] = {{", "    " + ", ".join("true" if a else "false" for a in new), "};", ""]
        lines += array(f"null_rules_{n}", [r for rule in null for r in rule])
        lines += array(f"end_weights_{n}", end)
    lines += ["}  // namespace orvane::PreciseIntegration::kronrod_patterson", ""]
    OUTPUT.write_text("\n".join(lines))


if __name__ == "__main__":
    main()
