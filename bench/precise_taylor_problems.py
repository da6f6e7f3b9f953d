"""Taylor expansions with known coefficients and radius of convergence, for bench/precise_taylor.py.

Each problem is (name, source, a, radius, build): build(M) returns f written with the functions
of M, which is `math` for orvane, `numpy` for the peers that pass arrays, or `mpmath` for the
exact values. The coefficients c_0 .. c_9 about a come from mpmath at 50 digits (`exact`); the
radius is the distance from a to f's nearest singularity in the complex plane. Of the 120
coefficients, the 89 that are not zero (those of even and odd functions at 0 are) are scored.
"""

import cmath
import math

import mpmath
import numpy


class _NumPy:
    """numpy under the names of math (atan, not arctan)."""

    exp, log, sqrt, sin, cos, tan = numpy.exp, numpy.log, numpy.sqrt, numpy.sin, numpy.cos, numpy.tan
    atan, log1p = numpy.arctan, numpy.log1p


class _CMath:
    """cmath for analytic=True, under the names of math."""

    exp, log, sqrt, sin, cos, tan, atan = cmath.exp, cmath.log, cmath.sqrt, cmath.sin, cmath.cos, cmath.tan, cmath.atan

    @staticmethod
    def log1p(z):
        return cmath.log(1 + z)


MODULES = {"math": math, "numpy": _NumPy, "mpmath": mpmath, "cmath": _CMath}

TERMS = 10

# Series and singularities of the elementary functions: Abramowitz and Stegun (1964),
# Handbook of Mathematical Functions, ch. 4; the radius tests of Domb and Sykes (1957) and,
# for a pair of complex singularities, Mercer and Roberts (1990).
ELEMENTARY = "Abramowitz and Stegun 1964, ch. 4"
BINOMIAL = "binomial series, Abramowitz and Stegun 1964, ch. 3"
DOMB_SYKES = "real singularity, Domb and Sykes 1957"
MERCER_ROBERTS = "complex pair, Mercer and Roberts 1990"
ROOT2 = math.sqrt(1.25)

PROBLEMS = [
    ("exp(x)", ELEMENTARY, 0.0, math.inf, lambda M: M.exp),
    ("sin(x)", ELEMENTARY, 0.0, math.inf, lambda M: M.sin),
    ("cos(x)", ELEMENTARY, 0.0, math.inf, lambda M: M.cos),
    ("exp(-x^2)", ELEMENTARY, 0.0, math.inf, lambda M: lambda x: M.exp(-x * x)),
    ("log(1 + x)", DOMB_SYKES, 0.0, 1.0, lambda M: M.log1p),
    ("1/(1 - x)", DOMB_SYKES, 0.0, 1.0, lambda M: lambda x: 1 / (1 - x)),
    ("sqrt(1 + x)", BINOMIAL, 0.0, 1.0, lambda M: lambda x: M.sqrt(1 + x)),
    ("log(x)", DOMB_SYKES, 2.0, 2.0, lambda M: M.log),
    ("atan(x)", MERCER_ROBERTS, 0.0, 1.0, lambda M: M.atan),
    ("1/(1 + x^2)", MERCER_ROBERTS, 0.0, 1.0, lambda M: lambda x: 1 / (1 + x * x)),
    ("1/(1 + x^2)", MERCER_ROBERTS, 0.5, ROOT2, lambda M: lambda x: 1 / (1 + x * x)),
    ("tan(x)", ELEMENTARY, 0.0, math.pi / 2, lambda M: M.tan),
]


def exact(build, a, terms=TERMS):
    """c_0 .. c_{terms-1} of build(mpmath) about a, to double precision."""
    with mpmath.workdps(50):
        return [float(c) for c in mpmath.taylor(build(mpmath), mpmath.mpf(a), terms - 1)]

# Radii that the coefficients' ratios alone misjudge: an entire function of infinite order,
# whose local radii grow only like log k, and an essential singularity on the real axis, whose
# coefficients change sign slowly (Mercer and Roberts 1990 resolve both). (name, a, radius, build)
RADII = [
    ("exp(sin x)", 0.0, math.inf, lambda M: lambda x: M.exp(M.sin(x))),
    ("exp(1/(x - 2))", 0.0, 2.0, lambda M: lambda x: M.exp(1 / (x - 2))),
]

