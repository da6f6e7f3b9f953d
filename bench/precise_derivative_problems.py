"""Derivatives from the numerical-differentiation literature, for bench/precise_derivative.py.

Each problem is (name, source, x, build): build(M) returns f written with the functions of M,
which is `math` for orvane, `numpy` for the peers that pass arrays, or `mpmath` for the exact
values. Every problem is taken at orders 1 to 4; the exact derivatives come from mpmath at 60
digits (`exact`), at the float x itself.
"""

import cmath
import math

import mpmath
import numpy


class _NumPy:
    """numpy under the names of math (atan, not arctan)."""

    exp, log, sqrt, sin, cos, tan, sinh = numpy.exp, numpy.log, numpy.sqrt, numpy.sin, numpy.cos, numpy.tan, numpy.sinh
    atan, log1p, expm1, cosh = numpy.arctan, numpy.log1p, numpy.expm1, numpy.cosh


class _CMath:
    """cmath for analytic=True, with the expm1 it lacks (its cancellation near 0 moves no derivative)."""

    exp, sin, cos, cosh = cmath.exp, cmath.sin, cmath.cos, cmath.cosh

    @staticmethod
    def expm1(z):
        return cmath.exp(z) - 1


MODULES = {"math": math, "numpy": _NumPy, "mpmath": mpmath, "cmath": _CMath}

LYNESS_MOLER = "Lyness and Moler 1967; Squire and Trapp 1998; Fike and Alonso 2011"
GMSW = "Gill, Murray, Saunders and Wright 1983"
TEXTBOOK = "textbook"
ORDINARY, TINY, HUGE = "elementary, ordinary x", "elementary, tiny x", "elementary, huge x"

PROBLEMS = [
    ("exp(x)/sqrt(sin^3 x + cos^3 x)", LYNESS_MOLER, 1.5,
     lambda M: lambda x: M.exp(x) / M.sqrt(M.sin(x) ** 3 + M.cos(x) ** 3)),
    ("exp(x)/sqrt(sin^3 x + cos^3 x)", LYNESS_MOLER, 0.5,
     lambda M: lambda x: M.exp(x) / M.sqrt(M.sin(x) ** 3 + M.cos(x) ** 3)),
    ("(e^x - 1)^2 + (1/sqrt(1 + x^2) - 1)^2", GMSW, 1.0,
     lambda M: lambda x: (M.exp(x) - 1) ** 2 + (1 / M.sqrt(1 + x * x) - 1) ** 2),
    ("x^4 + 3x^2 - 10x", GMSW, 0.99999, lambda M: lambda x: x ** 4 + 3 * x ** 2 - 10 * x),
    ("10000x^3 + 0.01x^2 + 5x", GMSW, 1e-9, lambda M: lambda x: 10000 * x ** 3 + 0.01 * x ** 2 + 5 * x),
    ("exp(100x)", GMSW, 0.01, lambda M: lambda x: M.exp(100 * x)),
    ("sin(x)", TEXTBOOK, 1.0, lambda M: M.sin),
    ("tan(x)", TEXTBOOK, 1.5, lambda M: M.tan),
    ("1/x", TEXTBOOK, 0.1, lambda M: lambda x: 1 / x),
    ("exp(sin x)", TEXTBOOK, 2.0, lambda M: lambda x: M.exp(M.sin(x))),
    ("1/(1 + x^2)", "Runge's function", 0.5, lambda M: lambda x: 1 / (1 + x * x)),
    ("sin(10x)", "oscillating", 1.0, lambda M: lambda x: M.sin(10 * x)),
    ("x^2.5", "power below the order", 2.0, lambda M: lambda x: x ** 2.5),
    ("sinh(x)", ORDINARY, -2.0, lambda M: M.sinh),
    ("log1p(x)", ORDINARY, 0.25, lambda M: M.log1p),
    ("exp(x)", ORDINARY, 1.0, lambda M: M.exp),
    ("log(x)", ORDINARY, 3.0, lambda M: M.log),
    ("sqrt(x)", ORDINARY, 2.0, lambda M: M.sqrt),
    ("atan(x)", ORDINARY, 0.5, lambda M: M.atan),
    ("exp(x)", TINY, 1e-8, lambda M: M.exp),
    ("log(x)", TINY, 1e-8, lambda M: M.log),
    ("sqrt(x)", TINY, 1e-8, lambda M: M.sqrt),
    ("atan(x)", TINY, 1e-8, lambda M: M.atan),
    ("expm1(x)", TINY, 1e-10, lambda M: M.expm1),
    ("exp(x)", HUGE, 50.0, lambda M: M.exp),
    ("log(x)", HUGE, 1e8, lambda M: M.log),
    ("sqrt(x)", HUGE, 1e8, lambda M: M.sqrt),
    ("atan(x)", HUGE, 1e4, lambda M: M.atan),
    ("cosh(x)", HUGE, 30.0, lambda M: M.cosh),
    ("exp(-x)", HUGE, 600.0, lambda M: lambda x: M.exp(-x)),
]

ORDERS = (1, 2, 3, 4)


def function(problem, module="math"):
    return problem[3](MODULES[module])


def exact(problem, n):
    """The n-th derivative at the problem's float x, from mpmath at 60 digits."""
    with mpmath.workdps(60):
        return float(mpmath.diff(function(problem, "mpmath"), mpmath.mpf(problem[2]), n))


# High orders of functions that take complex arguments (analytic=True): entire functions as
# Lyness and Moler (1967) and Fornberg (1981) differentiate on circles, and Runge's function,
# whose poles at +-i bound the circles (Bornemann 2011 treats both kinds).
ANALYTIC_POINTS = (0.1, 0.5, 0.98)
ANALYTIC_ORDERS = (6, 10, 14, 19)
ANALYTIC = [
    ("exp(x)", lambda M: M.exp),
    ("sin(x)", lambda M: M.sin),
    ("cosh(x)", lambda M: M.cosh),
    ("expm1(x)", lambda M: M.expm1),
    ("2^x", lambda M: lambda x: 2**x),
    ("1/(1 + x^2)", lambda M: lambda x: 1 / (1 + x * x)),
]

# Derivatives whose exact value is 0: (name, x, n, build).
ZEROS = [
    ("sin'(pi/2)", math.pi / 2, 1, lambda M: M.sin),
    ("cos'(0)", 0.0, 1, lambda M: M.cos),
    ("(2x^3)'(0)", 0.0, 1, lambda M: lambda x: 2 * x**3),
    ("sin''(0)", 0.0, 2, lambda M: M.sin),
    ("cos'''(0)", 0.0, 3, lambda M: M.cos),
    ("exp(-x^2)'(0)", 0.0, 1, lambda M: lambda x: M.exp(-x * x)),
]

# One-sided derivatives of order 7 at 0.5, from either side.
ONE_SIDED_ORDER = 7
ONE_SIDED_POINT = 0.5
ONE_SIDED = [ANALYTIC[0], ANALYTIC[1], ANALYTIC[2], ANALYTIC[4]]


def exact_at(build, x, n):
    """The n-th derivative of build(mpmath) at the float x, at 60 digits."""
    with mpmath.workdps(60):
        return float(mpmath.diff(build(mpmath), mpmath.mpf(x), n))
