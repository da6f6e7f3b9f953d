"""Fifty limits from calculus texts: 30 finite (several that cancel in floating point), 10
infinite and 10 that do not exist (by a jump, opposite infinities or oscillation); 16 at +-inf.

Each problem is written once as a function of a namespace ``m`` of elementary functions, so that
every contender gets it in its own arithmetic (``math`` for orvane, ``mpmath`` for mpmath.limit,
NumPy for numdifftools.Limit). The source names the text and chapter each limit is taken from;
the exact values are the texts' closed forms.
"""

import math
from dataclasses import dataclass
from types import SimpleNamespace
from typing import Any, Callable

STEWART = "Stewart, Calculus: Early Transcendentals (8th ed., 2015)"
THOMAS = "Thomas' Calculus (14th ed., 2018)"
SPIVAK = "Spivak, Calculus (4th ed., 2008)"
APOSTOL = "Apostol, Calculus, vol. 1 (2nd ed., 1967)"
HARDY = "Hardy, A Course of Pure Mathematics (10th ed., 1952)"
LARSON = "Larson and Edwards, Calculus (11th ed., 2018)"

NONE = None  # the limit does not exist
INF = math.inf


@dataclass(frozen=True)
class Problem:
    name: str
    source: str
    x: float
    direction: str  # "both", "left" or "right"; implied at +-inf
    build: Callable[[Any], Callable[[Any], Any]]  # namespace -> f
    exact: float | None  # a number, +-inf, or NONE

    @property
    def kind(self) -> str:
        if self.exact is None:
            return "none"
        return "infinite" if math.isinf(self.exact) else "finite"


def scalar_where(condition, a, b):
    return a if condition else b


def namespace(module, **renamed):
    """The functions the problems use, from ``module`` (``math``, ``mpmath`` or ``numpy``)."""
    names = ["sin", "cos", "tan", "exp", "log", "sqrt", "atan", "floor", "fabs", "pi", "e"]
    functions = {name: getattr(module, renamed.get(name, name)) for name in names}
    return SimpleNamespace(where=renamed.get("where", scalar_where), **functions)


def P(name, source, x, direction, build, exact):
    return Problem(name, source, x, direction, build, exact)


PROBLEMS = [
    # Finite, at a point.
    P("(x^2 - 1)/(x - 1), x -> 1", f"{STEWART}, ch. 2", 1.0, "both", lambda m: lambda x: (x**2 - 1) / (x - 1), 2.0),
    P("(sqrt(t^2 + 9) - 3)/t^2, t -> 0", f"{STEWART}, ch. 2", 0.0, "both",
      lambda m: lambda t: (m.sqrt(t**2 + 9) - 3) / t**2, 1 / 6),
    P("((3 + h)^2 - 9)/h, h -> 0", f"{STEWART}, ch. 2", 0.0, "both", lambda m: lambda h: ((3 + h) ** 2 - 9) / h, 6.0),
    P("sin x / x, x -> 0", f"{STEWART}, ch. 3", 0.0, "both", lambda m: lambda x: m.sin(x) / x, 1.0),
    P("(1 - cos x)/x^2, x -> 0", f"{THOMAS}, ch. 4", 0.0, "both", lambda m: lambda x: (1 - m.cos(x)) / x**2, 0.5),
    P("(e^x - 1)/x, x -> 0", f"{STEWART}, ch. 4", 0.0, "both", lambda m: lambda x: (m.exp(x) - 1) / x, 1.0),
    P("(tan x - x)/x^3, x -> 0", f"{STEWART}, ch. 4", 0.0, "both", lambda m: lambda x: (m.tan(x) - x) / x**3, 1 / 3),
    P("(x - sin x)/x^3, x -> 0", f"{THOMAS}, ch. 4", 0.0, "both", lambda m: lambda x: (x - m.sin(x)) / x**3, 1 / 6),
    P("(e^x - 1 - x)/x^2, x -> 0", f"{STEWART}, ch. 4", 0.0, "both",
      lambda m: lambda x: (m.exp(x) - 1 - x) / x**2, 0.5),
    P("x ln x, x -> 0+", f"{STEWART}, ch. 4", 0.0, "right", lambda m: lambda x: x * m.log(x), 0.0),
    P("x^x, x -> 0+", f"{STEWART}, ch. 4", 0.0, "right", lambda m: lambda x: x**x, 1.0),
    P("(1 + x)^(1/x), x -> 0", f"{STEWART}, ch. 3", 0.0, "both", lambda m: lambda x: (1 + x) ** (1 / x), math.e),
    P("ln x / (x - 1), x -> 1", f"{STEWART}, ch. 4", 1.0, "both", lambda m: lambda x: m.log(x) / (x - 1), 1.0),
    P("x^2 sin(1/x), x -> 0", f"{STEWART}, ch. 2", 0.0, "both", lambda m: lambda x: x**2 * m.sin(1 / x), 0.0),
    P("(x^3 - 8)/(x - 2), x -> 2", f"{LARSON}, ch. 1", 2.0, "both", lambda m: lambda x: (x**3 - 8) / (x - 2), 12.0),
    P("(sqrt x - 3)/(x - 9), x -> 9", f"{STEWART}, ch. 2", 9.0, "both", lambda m: lambda x: (m.sqrt(x) - 3) / (x - 9), 1 / 6),
    P("x^(1/(1 - x)), x -> 1+", f"{STEWART}, ch. 4", 1.0, "right", lambda m: lambda x: x ** (1 / (1 - x)), 1 / math.e),
    P("(x^(1/3) - 1)/(x - 1), x -> 1", f"{APOSTOL}, ch. 4", 1.0, "both",
      lambda m: lambda x: (x ** (1 / 3) - 1) / (x - 1), 1 / 3),
    P("1/sin x - 1/x, x -> 0", f"{THOMAS}, ch. 4", 0.0, "both", lambda m: lambda x: 1 / m.sin(x) - 1 / x, 0.0),
    P("(cos x - 1 + x^2/2)/x^4, x -> 0", f"{SPIVAK}, ch. 20", 0.0, "both",
      lambda m: lambda x: (m.cos(x) - 1 + x**2 / 2) / x**4, 1 / 24),
    # Finite, at +-inf.
    P("(3x^2 - x - 2)/(5x^2 + 4x + 1), x -> inf", f"{STEWART}, ch. 2", INF, "both",
      lambda m: lambda x: (3 * x**2 - x - 2) / (5 * x**2 + 4 * x + 1), 0.6),
    P("sqrt(9x^6 - x)/(x^3 + 1), x -> inf", f"{STEWART}, ch. 2", INF, "both",
      lambda m: lambda x: m.sqrt(9 * x**6 - x) / (x**3 + 1), 3.0),
    P("sqrt(9x^6 - x)/(x^3 + 1), x -> -inf", f"{STEWART}, ch. 2", -INF, "both",
      lambda m: lambda x: m.sqrt(9 * x**6 - x) / (x**3 + 1), -3.0),
    P("sqrt(x^2 + 1) - x, x -> inf", f"{STEWART}, ch. 2", INF, "both", lambda m: lambda x: m.sqrt(x**2 + 1) - x, 0.0),
    P("arctan(x^2 - x^4), x -> inf", f"{STEWART}, ch. 2", INF, "both", lambda m: lambda x: m.atan(x**2 - x**4), -math.pi / 2),
    P("(1 + 1/x)^x, x -> inf", f"{STEWART}, ch. 3", INF, "both", lambda m: lambda x: (1 + 1 / x) ** x, math.e),
    P("x^(1/x), x -> inf", f"{STEWART}, ch. 4", INF, "both", lambda m: lambda x: x ** (1 / x), 1.0),
    P("sqrt(x^2 + x) - x, x -> inf", f"{THOMAS}, ch. 2", INF, "both", lambda m: lambda x: m.sqrt(x**2 + x) - x, 0.5),
    P("ln x / sqrt x, x -> inf", f"{STEWART}, ch. 4", INF, "both", lambda m: lambda x: m.log(x) / m.sqrt(x), 0.0),
    P("(1 + 2/x)^x, x -> -inf", f"{HARDY}, ch. 9", -INF, "both", lambda m: lambda x: (1 + 2 / x) ** x, math.e**2),
    # Infinite.
    P("1/x^2, x -> 0", f"{STEWART}, ch. 2", 0.0, "both", lambda m: lambda x: 1 / x**2, INF),
    P("ln x, x -> 0+", f"{STEWART}, ch. 2", 0.0, "right", lambda m: lambda x: m.log(x), -INF),
    P("2x/(x - 3), x -> 3+", f"{STEWART}, ch. 2", 3.0, "right", lambda m: lambda x: 2 * x / (x - 3), INF),
    P("tan x, x -> pi/2-", f"{THOMAS}, ch. 2", math.pi / 2, "left", lambda m: lambda x: m.tan(x), INF),
    P("-1/(x - 1)^2, x -> 1", f"{THOMAS}, ch. 2", 1.0, "both", lambda m: lambda x: -1 / (x - 1) ** 2, -INF),
    P("sqrt x, x -> inf", f"{STEWART}, ch. 2", INF, "both", lambda m: lambda x: m.sqrt(x), INF),
    P("(x^2 + x)/(3 - x), x -> inf", f"{STEWART}, ch. 2", INF, "both", lambda m: lambda x: (x**2 + x) / (3 - x), -INF),
    P("e^x / x^3, x -> inf", f"{STEWART}, ch. 4", INF, "both", lambda m: lambda x: m.exp(x) / x**3, INF),
    P("x / ln x, x -> inf", f"{THOMAS}, ch. 4", INF, "both", lambda m: lambda x: x / m.log(x), INF),
    P("x^3, x -> -inf", f"{STEWART}, ch. 2", -INF, "both", lambda m: lambda x: x**3, -INF),
    # No limit.
    P("sin(pi/x), x -> 0", f"{STEWART}, ch. 2", 0.0, "both", lambda m: lambda x: m.sin(m.pi / x), NONE),
    P("|x|/x, x -> 0", f"{STEWART}, ch. 2", 0.0, "both", lambda m: lambda x: m.fabs(x) / x, NONE),
    P("floor x, x -> 3", f"{STEWART}, ch. 2", 3.0, "both", lambda m: lambda x: m.floor(x), NONE),
    P("1/x, x -> 0", f"{STEWART}, ch. 2", 0.0, "both", lambda m: lambda x: 1 / x, NONE),
    P("e^(1/x), x -> 0", f"{THOMAS}, ch. 2", 0.0, "both", lambda m: lambda x: m.exp(1 / x), NONE),
    P("tan x, x -> pi/2", f"{THOMAS}, ch. 2", math.pi / 2, "both", lambda m: lambda x: m.tan(x), NONE),
    P("x^2 + 1 (x < 1), x + 3 (x >= 1), x -> 1", f"{LARSON}, ch. 1", 1.0, "both",
      lambda m: lambda x: m.where(x < 1, x**2 + 1, x + 3), NONE),
    P("(x^2 - 4)/|x - 2|, x -> 2", f"{APOSTOL}, ch. 3", 2.0, "both", lambda m: lambda x: (x**2 - 4) / m.fabs(x - 2), NONE),
    P("sin(1/x), x -> 0+", f"{THOMAS}, ch. 2", 0.0, "right", lambda m: lambda x: m.sin(1 / x), NONE),
    P("sin x, x -> inf", f"{STEWART}, ch. 2", INF, "both", lambda m: lambda x: m.sin(x), NONE),
]

assert len(PROBLEMS) == 50
assert [p.kind for p in PROBLEMS].count("finite") == 30
assert [p.kind for p in PROBLEMS].count("infinite") == 10
assert sum(math.isinf(p.x) for p in PROBLEMS) == 16
