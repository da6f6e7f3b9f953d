"""Gradients, Jacobians and Hessians of functions of several variables, and derivatives at many points."""

from __future__ import annotations

from collections.abc import Callable
from typing import Any

import numpy as np
import numpy.typing as npt

import _orvane_precise

from . import _arguments as arg
from ._arrays import ArrayEstimate, array_estimate

# Without max_evaluations, each one-variable derivative an entry needs may spend what
# precise.derivative may spend.
_PER_DERIVATIVE = 10_000


def _points(x: Any, *, one_dimensional: bool) -> npt.NDArray[np.float64]:
    """x as a float64 array, refused before any evaluation when it cannot be one."""
    if isinstance(x, (str, bytes)):
        raise TypeError(f"x must be an array of real numbers, not {type(x).__name__}")
    array = np.asarray(x)
    if array.dtype.kind not in "biuf":
        raise TypeError(f"x must be an array of real numbers, not of dtype {array.dtype}")
    if one_dimensional and array.ndim != 1:
        raise ValueError(f"x must be a 1-d array, not of shape {array.shape}")
    if array.size == 0:
        raise ValueError("x must hold at least one point")
    array = array.astype(np.float64)
    if not np.all(np.isfinite(array)):
        raise ValueError("x must be finite")
    return array


def _options(rtol: Any, max_evaluations: Any, vectorized: Any, derivatives: int) -> tuple[float, int, bool]:
    """The engine's (rtol, max_evaluations, vectorized); None spends up to the one-variable
    default per derivative."""
    budget = _PER_DERIVATIVE * derivatives if max_evaluations is None else max_evaluations
    return arg.tolerance("rtol", rtol), arg.budget("max_evaluations", budget), arg.flag("vectorized", vectorized)


def gradient(
    f: Callable[[npt.NDArray[np.float64]], Any],
    x: npt.ArrayLike,
    *,
    rtol: float = 1e-6,
    max_evaluations: int | None = None,
    vectorized: bool = False,
) -> ArrayEstimate:
    """The gradient of f: Rⁿ → R at x, with an estimate of each entry's error.

    f is called with a fresh float64 NumPy array of shape (n,), which it may keep, and returns
    a real number. Each entry is the one-variable :func:`derivative` of f along its coordinate
    (Ridders' extrapolation, steps scaled to that coordinate, stopped at the noise floor of f's
    values), typically 12 to 16 evaluations per coordinate. ``error`` holds each entry's
    estimated absolute error, a realistic bound rather than a guaranteed one. An entry meets
    ``rtol`` when its error is at most ``rtol`` times the largest entry's magnitude, so that a
    zero entry is judged against the gradient's size.

    ``max_evaluations`` bounds the calls of f, shared evenly by the coordinates (by default,
    10,000 each). ``vectorized=True`` passes many points at once, as the columns of an array of
    shape (n, k), and expects an array of shape (k,) back. A compiled C function ``double
    f(int n, const double *x)`` (a ``ctypes`` function object, or an object exposing one as its
    ``ctypes`` attribute, as JIT-compiled functions do) is called without the interpreter lock.
    A point where f returns NaN or raises ValueError or ArithmeticError makes that coordinate's
    steps shrink.

    Raises TypeError or ValueError before any evaluation for an x that is not a non-empty
    finite 1-d array of real numbers or a bad option, and TypeError or ValueError when f does
    not return a real number (or, vectorized, an array of shape (k,)).
    """
    points = _points(x, one_dimensional=True)
    options = _options(rtol, max_evaluations, vectorized, points.size)
    return array_estimate("gradient", _orvane_precise.gradient(f, points, *options), points.shape, stacklevel=2)


def jacobian(
    f: Callable[[npt.NDArray[np.float64]], Any],
    x: npt.ArrayLike,
    *,
    rtol: float = 1e-6,
    max_evaluations: int | None = None,
    vectorized: bool = False,
) -> ArrayEstimate:
    """The Jacobian of f: Rⁿ → Rᵐ at x, of shape (m, n), with an estimate of each entry's error.

    f is called with a fresh float64 NumPy array of shape (n,) and returns an array-like of shape
    (m,), first at x (which tells m), then along each coordinate as :func:`gradient` does; the m
    rows of a column share its points, so a column costs what a gradient entry costs. An entry
    meets ``rtol`` when its error is at most ``rtol`` times the largest magnitude in its row.
    ``max_evaluations`` is shared by the columns (by default, 10,000 each); ``vectorized=True``
    passes points as the columns of an (n, k) array and expects (m, k) back. Errors and refusals
    are as for :func:`gradient`; a compiled function is called as any Python callable.
    """
    points = _points(x, one_dimensional=True)
    options = _options(rtol, max_evaluations, vectorized, points.size)
    raw = _orvane_precise.jacobian(f, points, *options)
    return array_estimate("jacobian", raw, (raw[0].size // points.size, points.size), stacklevel=2)


def hessian(
    f: Callable[[npt.NDArray[np.float64]], Any],
    x: npt.ArrayLike,
    *,
    rtol: float = 1e-6,
    max_evaluations: int | None = None,
    vectorized: bool = False,
) -> ArrayEstimate:
    """The Hessian of f: Rⁿ → R at x, of shape (n, n) and symmetric, with each entry's error.

    f is called as by :func:`gradient`, first at x. A diagonal entry is the one-variable second
    derivative along its coordinate; an entry off the diagonal comes from the second derivative
    along the sum of two coordinate directions (each scaled to its coordinate) less the two
    diagonal entries, so that it costs what a diagonal entry costs (about 16 evaluations at
    double precision, x itself shared by all) and its error is the sum of the three errors
    involved. Entries meet ``rtol`` against the largest magnitude in the matrix.
    ``max_evaluations`` is shared by the n(n + 1)/2 derivatives (by default 10,000 each).
    Options, errors and refusals are as for :func:`gradient`.
    """
    points = _points(x, one_dimensional=True)
    n = points.size
    options = _options(rtol, max_evaluations, vectorized, n * (n + 1) // 2)
    return array_estimate("hessian", _orvane_precise.hessian(f, points, *options), (n, n), stacklevel=2)


def derivative_at_points(
    f: Any, x: Any, n: int, direction: str, rtol: Any, max_evaluations: Any, vectorized: Any
) -> ArrayEstimate:
    """derivative() at every point of the array x, as an ArrayEstimate of x's shape."""
    points = _points(x, one_dimensional=False)
    options = _options(rtol, max_evaluations, vectorized, points.size)
    raw = _orvane_precise.derivatives(f, points.ravel(), arg.count("n", n), arg.direction("direction", direction), *options)
    return array_estimate("derivative", raw, points.shape, stacklevel=3)
