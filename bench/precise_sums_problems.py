"""Thirty infinite series with known sums from the literature, and eight divergent ones.

Each term is written once as a function of a namespace ``m`` (``m.alt(k)`` is (-1)^k), so that
every contender gets it in its own arithmetic: ``math`` for orvane, mpmath for mpmath.nsum, NumPy
for scipy.integrate.nsum. The exact sums are the sources' closed forms, evaluated with mpmath at
30 digits; ``exact`` is None for a divergent series.
"""

import math
from dataclasses import dataclass
from typing import Any, Callable

import mpmath

AS = "Abramowitz and Stegun, Handbook of Mathematical Functions (1964), 23.2 and 4.1"
GR = "Gradshteyn and Ryzhik, Table of Integrals, Series, and Products (7th ed., 2007), 0.2"
KNOPP = "Knopp, Theory and Application of Infinite Series (1951)"
BROMWICH = "Bromwich, An Introduction to the Theory of Infinite Series (2nd ed., 1926)"
OEIS = "The On-Line Encyclopedia of Integer Sequences, A115563"
WENIGER = "Weniger, Nonlinear sequence transformations, Comput. Phys. Rep. 10 (1989), test series"


@dataclass(frozen=True)
class Series:
    name: str
    source: str
    start: int
    term: Callable[[Any], Callable[[Any], Any]]  # m -> (k -> a_k)
    exact: float | None


def _exact(expression):
    with mpmath.workdps(30):
        return float(expression())


mp = mpmath
SERIES = [
    Series("zeta(2)", AS, 1, lambda m: lambda k: 1 / k**2, _exact(lambda: mp.zeta(2))),
    Series("zeta(3)", AS, 1, lambda m: lambda k: 1 / k**3, _exact(lambda: mp.zeta(3))),
    Series("zeta(4)", AS, 1, lambda m: lambda k: 1 / k**4, _exact(lambda: mp.pi**4 / 90)),
    Series("zeta(1.5)", AS, 1, lambda m: lambda k: k**-1.5, _exact(lambda: mp.zeta(1.5))),
    Series("zeta(1.1)", AS, 1, lambda m: lambda k: k**-1.1, _exact(lambda: mp.zeta(1.1))),
    Series("-zeta'(2) = sum log k / k^2", AS, 1, lambda m: lambda k: m.log(k) / k**2, _exact(lambda: -mp.zeta(2, derivative=1))),
    Series("1/(k^2+1)", GR, 0, lambda m: lambda k: 1 / (k * k + 1), _exact(lambda: (1 + mp.pi / mp.tanh(mp.pi)) / 2)),
    Series("1/(k(k+1))", KNOPP, 1, lambda m: lambda k: 1 / (k * (k + 1)), 1.0),
    Series("1/(k(k+1)(k+2))", KNOPP, 1, lambda m: lambda k: 1 / (k * (k + 1) * (k + 2)), 0.25),
    Series("1/(2k-1)^2", GR, 1, lambda m: lambda k: 1 / (2 * k - 1) ** 2, _exact(lambda: mp.pi**2 / 8)),
    Series("1/(4k^2-1)", GR, 1, lambda m: lambda k: 1 / (4 * k * k - 1), 0.5),
    Series("1/(k+100)^2, a late power", AS, 0, lambda m: lambda k: 1 / (k + 100) ** 2, _exact(lambda: mp.zeta(2, 100))),
    # The tail beyond 1e308, which no double reaches, is 1/log(1e308) = 0.0014 of it.
    Series("1/(k log^2 k)", OEIS, 2, lambda m: lambda k: 1 / (k * m.log(k) ** 2), 2.1097428012368919745),
    Series("alternating harmonic", AS, 1, lambda m: lambda k: -m.alt(k) / k, _exact(lambda: mp.log(2))),
    Series("Leibniz", GR, 0, lambda m: lambda k: m.alt(k) / (2 * k + 1), _exact(lambda: mp.pi / 4)),
    Series("eta(1/2)", AS, 1, lambda m: lambda k: -m.alt(k) / m.sqrt(k), _exact(lambda: mp.altzeta(0.5))),
    Series("eta(2)", AS, 0, lambda m: lambda k: m.alt(k) / (k + 1) ** 2, _exact(lambda: mp.pi**2 / 12)),
    Series("eta(3)", AS, 1, lambda m: lambda k: -m.alt(k) / k**3, _exact(lambda: 3 * mp.zeta(3) / 4)),
    Series("beta(3)", GR, 0, lambda m: lambda k: m.alt(k) / (2 * k + 1) ** 3, _exact(lambda: mp.pi**3 / 32)),
    Series("eta'(1) = sum (-1)^k log k / k", WENIGER, 1, lambda m: lambda k: m.alt(k) * m.log(k) / k,
           _exact(lambda: mp.euler * mp.log(2) - mp.log(2) ** 2 / 2)),
    Series("1/k!", AS, 0, lambda m: lambda k: 1 / m.factorial(k), _exact(lambda: mp.e)),
    Series("1/2^k", KNOPP, 0, lambda m: lambda k: 0.5**k, 2.0),
    Series("k/2^k", KNOPP, 1, lambda m: lambda k: k * 0.5**k, 2.0),
    Series("k^2/2^k", KNOPP, 1, lambda m: lambda k: k * k * 0.5**k, 6.0),
    Series("1/(k 2^k)", GR, 1, lambda m: lambda k: 0.5**k / k, _exact(lambda: mp.log(2))),
    Series("0.99^k/k, slow linear", GR, 1, lambda m: lambda k: 0.99**k / k, _exact(lambda: mp.log(100))),
    Series("1/binomial(2k, k)", WENIGER, 0, lambda m: lambda k: m.factorial(k) ** 2 / m.factorial(2 * k),
           _exact(lambda: mp.mpf(4) / 3 + 2 * mp.pi * mp.sqrt(3) / 27)),
    Series("sin k / k", BROMWICH, 1, lambda m: lambda k: m.sin(k) / k, _exact(lambda: (mp.pi - 1) / 2)),
    Series("cos k / k^2", BROMWICH, 1, lambda m: lambda k: m.cos(k) / k**2, _exact(lambda: mp.pi**2 / 6 - mp.pi / 2 + mp.mpf(1) / 4)),
    Series("(-1)^k / (k^2 + 1)", GR, 0, lambda m: lambda k: m.alt(k) / (k * k + 1), _exact(lambda: (1 + mp.pi / mp.sinh(mp.pi)) / 2)),
]

DIVERGENT = [
    Series("harmonic", KNOPP, 1, lambda m: lambda k: 1 / k, None),
    Series("1/sqrt(k)", KNOPP, 1, lambda m: lambda k: 1 / m.sqrt(k), None),
    Series("1/(k log k)", BROMWICH, 2, lambda m: lambda k: 1 / (k * m.log(k)), None),
    Series("constant", KNOPP, 0, lambda m: lambda k: 1 + 0 * k, None),
    Series("Grandi, (-1)^k", KNOPP, 0, lambda m: lambda k: m.alt(k), None),
    Series("(-1)^k k", KNOPP, 0, lambda m: lambda k: m.alt(k) * k, None),
    Series("2^k", KNOPP, 0, lambda m: lambda k: 2.0**k, None),
    Series("log k", KNOPP, 1, lambda m: lambda k: m.log(k), None),
]
