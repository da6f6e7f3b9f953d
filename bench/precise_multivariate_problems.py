"""Test functions of Moré, Garbow and Hillstrom (1981), "Testing unconstrained optimization
software", ACM Transactions on Mathematical Software 7(1), for bench/precise_multivariate.py.

Each problem is a residual vector r: Rⁿ → Rᵐ with its standard starting point x0 (as numbered
in the paper); the objective is f = sum of r_k². The fixed-size problems are taken at x0 and
at 10·x0 (the paper's own scaled starts), the variable-size ones at x0 for n = 4, 8 and 16.
`residuals(problem, M)` writes r with the functions of M: `math` for orvane, `numpy` for the
peers (which pass arrays, of shape (n,) or, for scipy, (n, k...)), `mpmath` for the exact
derivatives, which mpmath differentiates at 50 digits.
"""

import math

import mpmath
import numpy


class _NumPy:
    """numpy under the names of math."""

    exp, sqrt, sin, cos, atan, pi = numpy.exp, numpy.sqrt, numpy.sin, numpy.cos, numpy.arctan, numpy.pi


MODULES = {"math": math, "numpy": _NumPy, "mpmath": mpmath}

BARD_Y = [0.14, 0.18, 0.22, 0.25, 0.29, 0.32, 0.35, 0.39, 0.37, 0.58, 0.73, 0.96, 1.34, 2.10, 4.39]
GAUSSIAN_Y = [0.0009, 0.0044, 0.0175, 0.0540, 0.1295, 0.2420, 0.3521, 0.3989,
              0.3521, 0.2420, 0.1295, 0.0540, 0.0175, 0.0044, 0.0009]
KOWALIK_Y = [0.1957, 0.1947, 0.1735, 0.1600, 0.0844, 0.0627, 0.0456, 0.0342, 0.0323, 0.0235, 0.0246]
KOWALIK_U = [4.0, 2.0, 1.0, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625]


def rosenbrock(M, n):
    return lambda x: [10 * (x[1] - x[0] ** 2), 1 - x[0]]


def freudenstein_roth(M, n):
    return lambda x: [-13 + x[0] + ((5 - x[1]) * x[1] - 2) * x[1], -29 + x[0] + ((x[1] + 1) * x[1] - 14) * x[1]]


def powell_badly_scaled(M, n):
    return lambda x: [10**4 * x[0] * x[1] - 1, M.exp(-x[0]) + M.exp(-x[1]) - 1.0001]


def brown_badly_scaled(M, n):
    return lambda x: [x[0] - 1e6, x[1] - 2e-6, x[0] * x[1] - 2]


def beale(M, n):
    return lambda x: [y - x[0] * (1 - x[1] ** i) for i, y in ((1, 1.5), (2, 2.25), (3, 2.625))]


def helical_valley(M, n):
    def r(x):
        theta = M.atan(x[1] / x[0]) / (2 * M.pi) + 0.5 * (x[0] < 0)
        return [10 * (x[2] - 10 * theta), 10 * (M.sqrt(x[0] ** 2 + x[1] ** 2) - 1), x[2]]
    return r


def bard(M, n):
    return lambda x: [y - (x[0] + i / ((16 - i) * x[1] + min(i, 16 - i) * x[2])) for i, y in enumerate(BARD_Y, 1)]


def gaussian(M, n):
    return lambda x: [x[0] * M.exp(-x[1] * ((8 - i) / 2 - x[2]) ** 2 / 2) - y for i, y in enumerate(GAUSSIAN_Y, 1)]


def box_three(M, n):
    def r(x):
        return [M.exp(-t * x[0]) - M.exp(-t * x[1]) - x[2] * (M.exp(-t) - M.exp(-10 * t))
                for t in (i / 10 for i in range(1, 11))]
    return r


def wood(M, n):
    return lambda x: [10 * (x[1] - x[0] ** 2), 1 - x[0], M.sqrt(90) * (x[3] - x[2] ** 2), 1 - x[2],
                      M.sqrt(10) * (x[1] + x[3] - 2), (x[1] - x[3]) / M.sqrt(10)]


def kowalik_osborne(M, n):
    return lambda x: [y - x[0] * (u * u + u * x[1]) / (u * u + u * x[2] + x[3]) for u, y in zip(KOWALIK_U, KOWALIK_Y)]


def brown_dennis(M, n):
    def r(x):
        return [(x[0] + t * x[1] - M.exp(t)) ** 2 + (x[2] + x[3] * M.sin(t) - M.cos(t)) ** 2
                for t in (i / 5 for i in range(1, 21))]
    return r


def biggs_exp6(M, n):
    def r(x):
        out = []
        for i in range(1, 14):
            t = i / 10
            y = M.exp(-t) - 5 * M.exp(-10 * t) + 3 * M.exp(-4 * t)
            out.append(x[2] * M.exp(-t * x[0]) - x[3] * M.exp(-t * x[1]) + x[5] * M.exp(-t * x[4]) - y)
        return out
    return r


def extended_rosenbrock(M, n):
    def r(x):
        out = []
        for i in range(0, n, 2):
            out += [10 * (x[i + 1] - x[i] ** 2), 1 - x[i]]
        return out
    return r


def extended_powell_singular(M, n):
    def r(x):
        out = []
        for i in range(0, n, 4):
            out += [x[i] + 10 * x[i + 1], M.sqrt(5) * (x[i + 2] - x[i + 3]),
                    (x[i + 1] - 2 * x[i + 2]) ** 2, M.sqrt(10) * (x[i] - x[i + 3]) ** 2]
        return out
    return r


def penalty_one(M, n):
    return lambda x: [M.sqrt(1e-5) * (x[i] - 1) for i in range(n)] + [sum(x[i] ** 2 for i in range(n)) - 0.25]


def variably_dimensioned(M, n):
    def r(x):
        s = sum((j + 1) * (x[j] - 1) for j in range(n))
        return [x[i] - 1 for i in range(n)] + [s, s * s]
    return r


def trigonometric(M, n):
    def r(x):
        c = sum(M.cos(x[j]) for j in range(n))
        return [n - c + (i + 1) * (1 - M.cos(x[i])) - M.sin(x[i]) for i in range(n)]
    return r


def broyden_tridiagonal(M, n):
    def r(x):
        at = lambda i: x[i] if 0 <= i < n else 0.0  # noqa: E731
        return [(3 - 2 * x[i]) * x[i] - at(i - 1) - 2 * at(i + 1) + 1 for i in range(n)]
    return r


def discrete_boundary_value(M, n):
    h = 1 / (n + 1)

    def r(x):
        at = lambda i: x[i] if 0 <= i < n else 0.0  # noqa: E731
        return [2 * x[i] - at(i - 1) - at(i + 1) + h * h * (x[i] + (i + 1) * h + 1) ** 3 / 2 for i in range(n)]
    return r


# (name, number in the paper, n, x0, residuals)
FIXED = [
    ("Rosenbrock", 1, 2, [-1.2, 1.0], rosenbrock),
    ("Freudenstein and Roth", 2, 2, [0.5, -2.0], freudenstein_roth),
    ("Powell badly scaled", 3, 2, [0.0, 1.0], powell_badly_scaled),
    ("Brown badly scaled", 4, 2, [1.0, 1.0], brown_badly_scaled),
    ("Beale", 5, 2, [1.0, 1.0], beale),
    ("Helical valley", 7, 3, [-1.0, 0.0, 0.0], helical_valley),
    ("Bard", 8, 3, [1.0, 1.0, 1.0], bard),
    ("Gaussian", 9, 3, [0.4, 1.0, 0.0], gaussian),
    ("Box three-dimensional", 12, 3, [0.0, 10.0, 20.0], box_three),
    ("Wood", 14, 4, [-3.0, -1.0, -3.0, -1.0], wood),
    ("Kowalik and Osborne", 15, 4, [0.25, 0.39, 0.415, 0.39], kowalik_osborne),
    ("Brown and Dennis", 16, 4, [25.0, 5.0, -5.0, -1.0], brown_dennis),
    ("Biggs EXP6", 18, 6, [1.0, 2.0, 1.0, 1.0, 1.0, 1.0], biggs_exp6),
]

VARIABLE = [
    ("Extended Rosenbrock", 21, lambda n: [-1.2, 1.0] * (n // 2), extended_rosenbrock),
    ("Extended Powell singular", 22, lambda n: [3.0, -1.0, 0.0, 1.0] * (n // 4), extended_powell_singular),
    ("Penalty I", 23, lambda n: [float(j) for j in range(1, n + 1)], penalty_one),
    ("Variably dimensioned", 25, lambda n: [1 - j / n for j in range(1, n + 1)], variably_dimensioned),
    ("Trigonometric", 26, lambda n: [1 / n] * n, trigonometric),
    ("Broyden tridiagonal", 30, lambda n: [-1.0] * n, broyden_tridiagonal),
    ("Discrete boundary value", 28, lambda n: [(j / (n + 1)) * (j / (n + 1) - 1) for j in range(1, n + 1)],
     discrete_boundary_value),
]

SIZES = (4, 8, 16)


def problems():
    """(label, n, x, residual builder) for every problem and starting point."""
    out = []
    for name, number, n, x0, build in FIXED:
        out.append((f"{number}. {name}, x0", n, x0, build))
        out.append((f"{number}. {name}, 10 x0", n, [10 * v for v in x0], build))
    for name, number, start, build in VARIABLE:
        for n in SIZES:
            out.append((f"{number}. {name}, n={n}", n, start(n), build))
    return out


def residuals(build, n, module):
    return build(MODULES[module], n)


def objective(build, n, module):
    r = residuals(build, n, module)
    return lambda x: sum(v * v for v in r(x))


def exact(build, n, x, what):
    """The exact gradient (n,), Jacobian (m, n) or Hessian (n, n) at x, as float64 arrays."""
    with mpmath.workdps(50):
        point = [mpmath.mpf(v) for v in x]
        r = residuals(build, n, "mpmath")

        def unit(*orders):
            o = [0] * n
            for i in orders:
                o[i] += 1
            return tuple(o)

        if what == "jacobian":
            m = len(r(point))
            return numpy.array([[float(mpmath.diff(lambda *p, k=k: r(p)[k], point, unit(i))) for i in range(n)]
                                for k in range(m)])
        f = lambda *p: mpmath.fsum(v * v for v in r(p))  # noqa: E731
        if what == "gradient":
            return numpy.array([float(mpmath.diff(f, point, unit(i))) for i in range(n)])
        h = numpy.empty((n, n))
        for i in range(n):
            for j in range(i, n):
                h[i, j] = h[j, i] = float(mpmath.diff(f, point, unit(i, j)))
        return h
