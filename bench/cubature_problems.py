"""Test integrals in several dimensions with exact values, for the cubature benchmark.

Each problem is a dict: set, name, d, ``f`` (NumPy form: x of shape (d,) or (d, k), the
points as columns, gives a float or shape (k,)), ``scalar`` (the same integrand as a
function of d floats, written with ``math``, for peers that call it point by point),
``lower`` and ``upper`` (numbers, or callables of the coordinates before their own),
``box`` (whether every limit is a number) and ``exact`` (a float from a closed form
evaluated with mpmath at 30 digits).

Sources:
- Genz: A. Genz (1984), "Testing multidimensional integration routines", in Tools, Methods
  and Languages for Scientific and Engineering Computation, North-Holland, 81-94: his six
  families on the unit cube, oscillatory, product peak, corner peak, Gaussian, continuous
  (C0) and discontinuous, with difficulty a_i and shift u_i. As in that paper, a and u are
  drawn at random (here from a fixed seed), and a is scaled so that sum(a) is a fixed
  difficulty per family; the difficulties below are ours, chosen so that the integrals are
  hard but within reach of 8 digits at the peers' default budgets in low dimension.
- Regions: named integrals with closed forms over a triangle, a disk, a ball, a simplex,
  the region under a curve, and infinite ranges.
"""

import math

import mpmath as mp
import numpy as np

mp.mp.dps = 30

DIMENSIONS = (2, 3, 4, 6, 12)
INSTANCES = 2  # random (a, u) per family and dimension
SEED = 20261217

# Sum of the a_i per family: the difficulty.
DIFFICULTY = {
    "oscillatory": 9.0,
    "product peak": 15.0,
    "corner peak": 3.0,
    "gaussian": 10.0,
    "continuous": 12.0,
    "discontinuous": 5.0,
}


def _column(v, x):
    """v shaped to broadcast against x of shape (d,) or (d, k)."""
    return v.reshape((-1,) + (1,) * (np.ndim(x) - 1))


def _genz(family, a, u):
    """(f, scalar, exact) of one member of Genz's family."""
    d = len(a)
    am = [mp.mpf(float(v)) for v in a]
    um = [mp.mpf(float(v)) for v in u]
    if family == "oscillatory":
        def f(x):
            return np.cos(2 * math.pi * u[0] + np.tensordot(a, x, axes=1))

        def scalar(*x):
            return math.cos(2 * math.pi * u[0] + sum(ai * xi for ai, xi in zip(a, x)))

        z = mp.expj(2 * mp.pi * um[0])
        for ak in am:
            z *= (mp.expj(ak) - 1) / (1j * ak)
        exact = mp.re(z)
    elif family == "product peak":
        def f(x):
            return np.prod(1.0 / (_column(a, x) ** -2.0 + (x - _column(u, x)) ** 2), axis=0)

        def scalar(*x):
            return math.prod(1.0 / (ai**-2.0 + (xi - ui) ** 2) for ai, ui, xi in zip(a, u, x))

        exact = mp.fprod(ak * (mp.atan(ak * (1 - uk)) + mp.atan(ak * uk)) for ak, uk in zip(am, um))
    elif family == "corner peak":
        def f(x):
            return (1.0 + np.tensordot(a, x, axes=1)) ** -(d + 1.0)

        def scalar(*x):
            return (1.0 + sum(ai * xi for ai, xi in zip(a, x))) ** -(d + 1.0)

        total = mp.mpf(0)
        for mask in range(2**d):
            chosen = [am[k] for k in range(d) if mask >> k & 1]
            total += (-1) ** len(chosen) / (1 + mp.fsum(chosen))
        exact = total / (mp.factorial(d) * mp.fprod(am))
    elif family == "gaussian":
        def f(x):
            return np.exp(-np.sum(_column(a, x) ** 2 * (x - _column(u, x)) ** 2, axis=0))

        def scalar(*x):
            return math.exp(-sum(ai * ai * (xi - ui) ** 2 for ai, ui, xi in zip(a, u, x)))

        exact = mp.fprod(mp.sqrt(mp.pi) / (2 * ak) * (mp.erf(ak * (1 - uk)) + mp.erf(ak * uk)) for ak, uk in zip(am, um))
    elif family == "continuous":
        def f(x):
            return np.exp(-np.sum(_column(a, x) * np.abs(x - _column(u, x)), axis=0))

        def scalar(*x):
            return math.exp(-sum(ai * abs(xi - ui) for ai, ui, xi in zip(a, u, x)))

        exact = mp.fprod((2 - mp.exp(-ak * uk) - mp.exp(-ak * (1 - uk))) / ak for ak, uk in zip(am, um))
    else:
        def f(x):
            inside = (x[0] < u[0]) & (x[1] < u[1])
            return np.where(inside, np.exp(np.tensordot(a, x, axes=1)), 0.0)

        def scalar(*x):
            return math.exp(sum(ai * xi for ai, xi in zip(a, x))) if x[0] < u[0] and x[1] < u[1] else 0.0

        exact = mp.fprod((mp.exp(ak * (uk if k < 2 else 1)) - 1) / ak for k, (ak, uk) in enumerate(zip(am, um)))
    return f, scalar, float(exact)


def genz_problems(dimensions=DIMENSIONS, instances=INSTANCES):
    rng = np.random.default_rng(SEED)
    found = []
    for d in dimensions:
        for family, difficulty in DIFFICULTY.items():
            for i in range(instances):
                a = rng.uniform(0.0, 1.0, d)
                a *= difficulty / a.sum()
                u = rng.uniform(0.0, 1.0, d)
                f, scalar, exact = _genz(family, a, u)
                found.append({"set": "Genz", "family": family, "name": f"{family}, d={d} #{i + 1}", "d": d,
                              "f": f, "scalar": scalar, "lower": [0.0] * d, "upper": [1.0] * d, "box": True,
                              "exact": exact})
    return found


def _region(name, d, f, scalar, lower, upper, exact):
    box = not any(callable(v) for v in [*lower, *upper])
    return {"set": "Regions", "family": "region", "name": name, "d": d, "f": f, "scalar": scalar,
            "lower": lower, "upper": upper, "box": box, "exact": float(exact)}


def region_problems():
    inf = math.inf
    e = mp.e

    def half_circle(x):
        return math.sqrt(max(0.0, 1.0 - x * x))

    def half_disk_slice(x, y):
        return math.sqrt(max(0.0, 1.0 - x * x - y * y))

    return [
        _region("triangle 0<y<x<1: exp(x + y)", 2, lambda x: np.exp(x[0] + x[1]),
                lambda x, y: math.exp(x + y), [0.0, 0.0], [1.0, lambda x: x], (e - 1) ** 2 / 2),
        _region("unit disk: exp(-(x^2 + y^2))", 2, lambda x: np.exp(-(x[0] ** 2 + x[1] ** 2)),
                lambda x, y: math.exp(-(x * x + y * y)), [-1.0, lambda x: -half_circle(x)],
                [1.0, half_circle], mp.pi * (1 - 1 / e)),
        _region("under sin on [0, pi]: y", 2, lambda x: x[1], lambda x, y: y, [0.0, 0.0],
                [math.pi, math.sin], mp.pi / 4),
        _region("simplex x+y+z<1: exp(x + y + z)", 3, lambda x: np.exp(x[0] + x[1] + x[2]),
                lambda x, y, z: math.exp(x + y + z), [0.0, 0.0, 0.0],
                [1.0, lambda x: 1.0 - x, lambda x, y: 1.0 - x - y], (e - 2) / 2),
        _region("unit ball: x^2 + y^2 + z^2", 3, lambda x: x[0] ** 2 + x[1] ** 2 + x[2] ** 2,
                lambda x, y, z: x * x + y * y + z * z,
                [-1.0, lambda x: -half_circle(x), lambda x, y: -half_disk_slice(x, y)],
                [1.0, half_circle, half_disk_slice], 4 * mp.pi / 5),
        _region("plane: exp(-(x^2 + y^2))", 2, lambda x: np.exp(-(x[0] ** 2 + x[1] ** 2)),
                lambda x, y: math.exp(-(x * x + y * y)), [-inf, -inf], [inf, inf], mp.pi),
        _region("plane: 1/((1+x^2)(1+y^2))", 2, lambda x: 1.0 / ((1 + x[0] ** 2) * (1 + x[1] ** 2)),
                lambda x, y: 1.0 / ((1 + x * x) * (1 + y * y)), [-inf, -inf], [inf, inf], mp.pi**2),
        _region("octant: exp(-x-y-z) cos(x-y)", 3, lambda x: np.exp(-x[0] - x[1] - x[2]) * np.cos(x[0] - x[1]),
                lambda x, y, z: math.exp(-x - y - z) * math.cos(x - y), [0.0, 0.0, 0.0], [inf, inf, inf],
                mp.mpf(1) / 2),
        _region("space: exp(-|x|^2), d=4", 4, lambda x: np.exp(-np.sum(x * x, axis=0)),
                lambda *x: math.exp(-sum(v * v for v in x)), [-inf] * 4, [inf] * 4, mp.pi**2),
    ]


def problems():
    return genz_problems() + region_problems()
