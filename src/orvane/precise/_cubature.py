from __future__ import annotations

from collections.abc import Callable, Iterable, Sequence
from typing import SupportsFloat

import numpy as np
import numpy.typing as npt

import _orvane_precise

from . import _arguments as arg
from ._functions import VectorizedFunction
from ._results import Estimate, estimate

Limit = SupportsFloat | Callable[..., SupportsFloat]


def _limits(name: str, limits: Sequence[Limit]) -> list[float | Callable[..., SupportsFloat]]:
    """Each limit as a float, or the callable it is."""
    if type(limits) is not list and (isinstance(limits, (str, bytes)) or not isinstance(limits, Iterable)):
        raise TypeError(f"{name} must be a sequence of real numbers or callables, not {type(limits).__name__}")
    return [
        limit if type(limit) is float or callable(limit) else arg.real(f"{name}[{i}]", limit)
        for i, limit in enumerate(limits)
    ]


def cubature(
    f: Callable[[npt.NDArray[np.float64]], SupportsFloat] | VectorizedFunction,
    lower: Sequence[Limit],
    upper: Sequence[Limit],
    *,
    rtol: float = 1e-8,
    atol: float = 0.0,
    max_evaluations: int = 1_000_000,
    vectorized: bool = False,
) -> Estimate:
    """The integral of f over ``lower[i] <= x[i] <= upper[i]``, i < d, with an estimate of its error.

    f is called with a float64 array ``x`` of shape (d,) and returns a real number. With
    ``vectorized=True`` it is called with an array of shape (d, k), k points as its columns,
    and returns an array of shape (k,). A compiled C function ``double f(int n, const double
    *x)`` (a ctypes function of that signature, or the ``ctypes`` attribute of a
    JIT-compiled one) is called through its pointer without the interpreter lock. A vectorized
    f is by far the fastest; a plain one written with ``math`` on separate floats runs up to
    three times faster called as ``g(*x.tolist())`` than as ``g(*x)``, whose NumPy scalars are
    slow in ``math`` and in arithmetic.

    Limits may be infinite. A limit of coordinate i > 0 may also be a callable of the
    coordinates before it, called as ``limit(x[0], ..., x[i-1])``, for regions that are
    not boxes: ``cubature(f, [0, 0], [1, lambda x: x])`` integrates over the triangle
    0 <= y <= x <= 1, ``[-1, lambda x: -sqrt(1 - x*x)]`` and ``[1, lambda x: sqrt(1 -
    x*x)]`` over the unit disk. ``lower[i] > upper[i]`` counts negatively, as in one
    dimension. The region is mapped onto the unit cube (linearly between finite limits,
    by x = a + (1 - t)/t towards an infinity, and x = s/(1 - s^2) on the whole line), and
    f is multiplied by the map's Jacobian; f is never evaluated on the region's boundary.
    When a limit is a callable and d <= 10, the finite ranges of the coordinates before the
    last one with a callable limit may first be mapped by t -> 3t^2 - 2t^3 (Korobov's
    polynomial transformation), so that a width that shrinks like a square root at an end,
    as a disk's does, leaves the integrand smooth: always for 4 <= d <= 10; for d = 2 and 3
    only when the first box, plainly mapped, falls short of the tolerance and the smoothed
    map's first box has the smaller error (a triangle's or a simplex's linear edges need no
    smoothing).

    Method. Up to d = 10, globally adaptive subdivision: boxes are halved, the largest
    error estimates first, until the sum of the errors meets the tolerance. The rule on
    each box depends on d:

    - d = 1: :func:`integral` (adaptive Gauss-Kronrod with extrapolation).
    - d = 2 and 3: the product of the 15-point Gauss-Kronrod rule in each axis (225 or
      3375 points a box), first on the whole region, halved along the axis where the
      Kronrod and Gauss results differ most.
    - 4 <= d <= 10: the embedded pair of fully symmetric rules of degrees 7 and 5 of Genz
      and Malik (1980), "An adaptive algorithm for numerical integration over an
      n-dimensional rectangular region", 2^d + 2d^2 + 2d + 1 points a box, halved along the
      axis where f's fourth difference is largest; the first step applies it to the
      region's two halves along the first axis, never to the whole alone.
    - 11 <= d <= 128: no subdivision (a box's points double with each dimension) but
      randomly shifted rank-1 lattice rules: 16 independent uniform shifts of a lattice of
      n points (n prime, from 127 up, about doubling until the error meets the tolerance),
      folded by the baker's transform so that f need not be periodic (Hickernell 2002),
      with generating vectors built component by component by the fast algorithm of
      Nuyens and Cools (2006), "Fast algorithms for component-by-component construction of
      rank-1 lattice rules in shift-invariant reproducing kernel Hilbert spaces". The
      shifts come from a fixed seed, so a call is repeatable. More than 128 dimensions
      raise ValueError.

    Each step halves at once every box whose error keeps the sum above the tolerance and
    evaluates all their points in one batch, so a vectorized f is called once a step.

    ``error`` estimates the absolute error of ``value``: the sum of the boxes' errors. For
    the Gauss-Kronrod product, a box's error is the difference from the product of the
    7-point Gauss rule, scaled as in QUADPACK (pessimistic on smooth integrands). For the
    Genz-Malik pair it follows the safeguards of Berntsen, Espelid and Genz (1991), "An
    adaptive algorithm for the approximate calculation of multiple integrals": differences
    of the rules of degrees 7, 5, 3 and 1 on the same points tell a resolved box (the
    difference of the degree-7 and degree-5 results, scaled down by how fast the
    differences fall) from an unresolved one (the largest difference); a box whose halves
    disagree with it by more than its error had claimed passes the factor on to them. For
    the lattice rules it is three standard errors of the mean of the 16 shifted estimates
    (exceeded by chance with probability about 1%). It is a realistic estimate, not a
    guaranteed bound. ``converged`` is true when ``error`` is at most ``max(atol,
    rtol * |value|)``, or at the level of rounding in the integral of ``|f|``; otherwise an
    :class:`AccuracyWarning` says why: ``max_evaluations`` was spent, boxes became too
    small to hold distinct points, f returned an infinity, or f or a limit returned NaN
    (which stops the work at once, with a NaN value).

    No rule that samples f can see a feature narrower than the gaps between its points:
    a jump across the region that is not parallel to a face is the usual way to get a
    wrong value reported as converged; from d = 4 on, the Genz-Malik points leave the
    outer 5% of each box's half-width unseen, so that even a jump parallel to a face can
    hide there. Limits that follow the jump (callables) make it a
    face of the region, where the rules are at their best.

    Raises ValueError before any evaluation when lower and upper differ in length or are
    empty, a limit is NaN, a limit of the first coordinate is a callable, a tolerance is
    negative or NaN, or ``max_evaluations`` is below the first step's evaluations;
    TypeError when f is not callable or a limit neither a number nor a callable. A
    result of f that is not a real number (an array included) raises TypeError, and a
    vectorized result of the wrong shape ValueError, at the first evaluation.
    """
    raw = _orvane_precise.cubature(
        f,
        _limits("lower", lower),
        _limits("upper", upper),
        arg.tolerance("rtol", rtol),
        arg.tolerance("atol", atol),
        arg.budget("max_evaluations", max_evaluations),
        arg.flag("vectorized", vectorized),
    )
    return estimate("cubature", raw)
