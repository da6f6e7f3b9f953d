from __future__ import annotations

from collections.abc import Iterable

import _orvane_precise

from . import _arguments as arg
from ._functions import Function
from ._results import Estimate, estimate


def integral(
    f: Function,
    a: float,
    b: float,
    *,
    rtol: float = 1e-10,
    atol: float = 0.0,
    points: Iterable[float] | None = None,
    max_evaluations: int = 1_000_000,
    vectorized: bool = False,
) -> Estimate:
    """The integral of f from a to b, with an estimate of its error.

    Globally adaptive Gauss-Kronrod quadrature (the 21-point Kronrod extension of the
    10-point Gauss rule) with Wynn's epsilon extrapolation, after Piessens, de
    Doncker-Kapenga, Ueberhuber and Kahaner (1983), *QUADPACK*.

    ``a`` and ``b`` may be infinite; ``a > b`` gives the negated integral and ``a == b``
    gives 0.0 without evaluating f. ``points`` are interior breakpoints (jumps, kinks,
    singularities), each strictly between a and b.

    How points are chosen: the range is cut at the breakpoints; an infinite range keeps
    the unit next to its finite end as a finite piece (both ends infinite: cut at -1 and
    1), and the rest is mapped onto (0, 1] by x = a + (1 - t)/t. Every interval is
    sampled at the 21 Gauss-Kronrod nodes strictly inside it, so f is never evaluated at
    a, b, a breakpoint or an infinite point, and integrable singularities there (log x,
    1/sqrt(x) at 0) need no guard. The first step evaluates each piece whole, left to
    right; then each piece is bisected once (no first samples alone are trusted), and
    from then on the interval with the largest error estimate is bisected. A bisection
    evaluates the 21 nodes of the left half, then of the right half, in increasing t.
    When the error concentrates at a point, the sums of successive levels of refinement
    are extrapolated to their limit with Wynn's epsilon algorithm. The same call
    evaluates the same points in the same order.

    ``error`` estimates the absolute error of ``value``. On each interval it is the
    difference between the 21- and 10-point results, scaled up as in QUADPACK (a bound
    in practice, and a pessimistic one on smooth integrands); after extrapolation it is the
    spread of the last extrapolated values. ``converged`` is true when ``error`` is at
    most ``max(atol, rtol * |value|)``, or at the level of rounding in the integral of
    ``|f|`` (so that cancellation cannot make a tolerance unreachable). Otherwise an
    :class:`AccuracyWarning` says why: ``max_evaluations`` was spent, rounding limits the
    accuracy (including intervals too small to hold distinct nodes), the integral
    appears to diverge or f returned an infinity, or f returned NaN (which stops the
    work at once, with a NaN value).

    No rule that samples f can see a peak narrower than the gaps between its nodes:
    name its location in ``points``.

    ``vectorized=True`` passes each step's nodes to f as one 1-d float64 NumPy array and
    expects an array of the same shape back. A compiled ctypes ``double(double)``
    function is called through its pointer without the interpreter lock.

    Raises ValueError before any evaluation for a NaN bound, a negative or NaN tolerance,
    a breakpoint not strictly between a and b, or ``max_evaluations`` below the first
    step's 21 evaluations per piece; TypeError if f is not callable or returns something
    that is not a real number.
    """
    raw = _orvane_precise.integral(
        f,
        arg.real("a", a),
        arg.real("b", b),
        arg.tolerance("rtol", rtol),
        arg.tolerance("atol", atol),
        arg.reals("points", points),
        arg.budget("max_evaluations", max_evaluations),
        arg.flag("vectorized", vectorized),
    )
    return estimate("integral", raw)
