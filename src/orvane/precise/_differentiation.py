from __future__ import annotations

from typing import Any, Literal, overload

import numpy as np
import numpy.typing as npt

import _orvane_precise

from . import _arguments as arg
from ._arrays import ArrayEstimate, array_estimate
from ._functions import AnalyticFunction, Function
from ._multivariate import derivative_at_points
from ._results import Estimate, estimate

_Direction = Literal["both", "left", "right"]


@overload
def derivative(
    f: Function | AnalyticFunction,
    x: float,
    n: int = 1,
    *,
    direction: _Direction = "both",
    rtol: float = 1e-6,
    max_evaluations: int | None = None,
    vectorized: bool = False,
    analytic: bool = False,
) -> Estimate: ...
@overload
def derivative(
    f: Function | AnalyticFunction,
    x: npt.NDArray[Any] | list[float] | tuple[float, ...],
    n: int = 1,
    *,
    direction: _Direction = "both",
    rtol: float = 1e-6,
    max_evaluations: int | None = None,
    vectorized: bool = False,
    analytic: bool = False,
) -> ArrayEstimate: ...


def derivative(
    f: Function | AnalyticFunction,
    x: Any,
    n: int = 1,
    *,
    direction: _Direction = "both",
    rtol: float = 1e-6,
    max_evaluations: int | None = None,
    vectorized: bool = False,
    analytic: bool = False,
) -> Estimate | ArrayEstimate:
    """The n-th derivative of f at x (n from 0 to 20), with an estimate of its error.

    The routine picks its steps: difference quotients at steps halving from about |x| / 2 (or
    1/2 near zero), extrapolated to step zero (Ridders' method, on power-of-two stencils with
    Fornberg's weights; one-sided orders above 4 take n + 11 points at Chebyshev points of the
    first kind over spans shrinking by 2^(1/2), 16 to 22 evaluations a span); the entry with the
    smallest error estimate wins. The steps halve until
    the rounding or noise in f's values outgrows the best estimate, typically 13 to 17
    evaluations for orders 1 to 4. ``error`` is the larger difference from the two entries the
    winner was extrapolated from, plus the rounding or noise it carries from f's values: a
    realistic bound, not a guaranteed one. ``rtol`` is the relative error that counts as
    converged; the result is usually far better than the default asks.

    ``direction="left"`` or ``"right"`` evaluates f only on that side of x, never at x itself
    (for x at the edge of f's domain); n = 0 then gives the limit of f from that side. With
    ``"both"``, n = 0 gives f(x) from one evaluation. A point where f returns NaN or an
    infinity, or raises ValueError or ArithmeticError, restarts the steps much smaller.

    ``max_evaluations`` bounds the work (by default 10,000 evaluations); ``vectorized=True``
    passes several steps' points as one NumPy array. An :class:`AccuracyWarning` says why when
    the error does not meet ``rtol``.

    With an array x (a NumPy array of any shape, or a list or tuple), the derivative at every
    point, as an :class:`ArrayEstimate` of x's shape whose entries are what the call at each
    point would give; ``max_evaluations`` then bounds the whole call (by default 10,000 per
    point), and with ``vectorized=True`` the next points of every x go to f in one array, so f
    is called a handful of times in all.

    ``analytic=True`` is for an f that accepts complex arguments, is analytic near x and real on
    the real line (``cmath.exp``, NumPy ufuncs, arithmetic): f is then sampled on circles about
    x in the complex plane (the upper halves only, as f(conj z) = conj f(z)) and the derivative
    is n! times the Cauchy integral for the n-th Taylor coefficient, by FFT, on the circle
    whose radius gives the least estimated error (Lyness and Moler, 1967; Fornberg, 1981;
    Bornemann, 2011). High orders keep their digits: up to n = 20 about 13 digits where f's
    growth and singularities allow, at a few hundred evaluations. ``error`` is twice the top
    Fourier coefficients' size (the aliasing and noise actually seen), or twice f's rounding,
    over r^n, times n!. A value within its error of 0 on a circle that reached f's rounding is
    0 to within rounding and converged. A plain f is called with a Python complex, a vectorized
    one with a complex128 array; an f that raises TypeError there (``math.exp``) gets a
    TypeError saying that ``analytic=True`` needs complex arguments, and a compiled ctypes
    ``double(double)`` function is refused. ``direction`` must be ``"both"``.
    """
    analytic = arg.flag("analytic", analytic)
    if isinstance(x, (list, tuple)) or (isinstance(x, np.ndarray) and x.ndim > 0):
        if analytic:
            return _analytic_at_points(f, x, n, direction, rtol, max_evaluations, vectorized)
        return derivative_at_points(f, x, n, direction, rtol, max_evaluations, vectorized)
    return estimate("derivative", _derivative(f, x, n, direction, rtol, max_evaluations, vectorized, analytic))


def _derivative(
    f: Any, x: Any, n: Any, direction: Any, rtol: Any, max_evaluations: Any, vectorized: Any, analytic: bool
) -> _orvane_precise.Estimate:
    return _orvane_precise.derivative(
        f,
        arg.real("x", x),
        arg.count("n", n),
        arg.direction("direction", direction),
        arg.tolerance("rtol", rtol),
        arg.budget("max_evaluations", 10_000 if max_evaluations is None else max_evaluations),
        arg.flag("vectorized", vectorized),
        analytic,
    )


def _analytic_at_points(
    f: Any, x: Any, n: Any, direction: Any, rtol: Any, max_evaluations: Any, vectorized: Any
) -> ArrayEstimate:
    """The analytic derivative at every point of x, one circle search per point; the budget
    bounds each point's search."""
    points = np.asarray(x)
    if points.dtype.kind not in "biuf":
        raise TypeError(f"x must be an array of real numbers, not of dtype {points.dtype}")
    if points.size == 0:
        raise ValueError("x must hold at least one point")
    raws = [_derivative(f, p, n, direction, rtol, max_evaluations, vectorized, True) for p in points.ravel().tolist()]
    flat = (
        np.array([r.value for r in raws]),
        np.array([r.error for r in raws]),
        sum(r.evaluations for r in raws),
        [r.shortfall for r in raws],
    )
    return array_estimate("derivative", flat, points.shape, stacklevel=3)
