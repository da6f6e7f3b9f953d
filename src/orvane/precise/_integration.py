from __future__ import annotations

from collections.abc import Iterable

import _orvane_precise

from . import _arguments as arg
from ._functions import Function
from ._results import Estimate, estimate
from ._weighted import Weight, weighted_integral


def integral(
    f: Function,
    a: float,
    b: float,
    *,
    rtol: float = 1e-10,
    atol: float = 0.0,
    points: Iterable[float] | None = None,
    weight: Weight | None = None,
    period: float | None = None,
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
    right; a piece is then refined once unless its first samples show it smooth (the
    components of degree 13 to 20 of its samples fall off geometrically to below the
    tolerance, its error meets the tolerance, and f is not 0 at all its nodes), and
    from then on the interval with the largest error estimate is refined (while f has been
    0 at every node, each piece is first bisected down to eighths). Where the
    high-degree components of an interval's samples fall off, it keeps them and the rule
    rises to its nested 43-point, then 87-point extension (Patterson, 1968), 22 or 44 new
    nodes in increasing t; otherwise, and after 87 points, it is bisected, which
    evaluates the 21 nodes of the left half, then of the right half, in increasing t.
    Where two neighbouring nodes differ far more than the nodes beside them, the gap is
    first searched for a jump with single samples; a jump found is cut out down to
    neighbouring doubles, and its two sides are evaluated as intervals of their own.
    When the error concentrates at a point, the sums of successive levels of refinement
    are extrapolated to their limit with Wynn's epsilon algorithm. The same call
    evaluates the same points in the same order.

    ``error`` estimates the absolute error of ``value``. On each interval it is the
    difference between the 21- and 10-point results (or a tenth of an odd null rule's, which
    staircases symmetric about the centre cannot fool, where larger), scaled up as in QUADPACK (a bound
    in practice, and a pessimistic one on smooth integrands), or less where the high-degree
    components of the samples fall off fast enough to predict it; under an extended rule, the
    difference from the smaller rule's result, scaled alike; after extrapolation it is
    the spread of the last extrapolated values. ``converged`` is true when ``error`` is at
    most ``max(atol, rtol * |value|)``, or at the level of rounding in the integral of
    ``|f|`` (so that cancellation cannot make a tolerance unreachable). Otherwise an
    :class:`AccuracyWarning` says why: ``max_evaluations`` was spent, rounding limits the
    accuracy (including intervals too small to hold distinct nodes), the integral
    appears to diverge or f returned an infinity, doubles cannot resolve the range (a
    piece narrower than their spacing, sampled once at its midpoint with an error of its
    whole value, or mass beyond x = 1e300 on an infinite range), or f returned NaN (which
    stops the work at once, with a NaN value).

    No rule that samples f can see a peak narrower than the gaps between its nodes:
    name its location in ``points``. A plain integral over an infinite range whose
    integrand keeps changing sign there (sin(x) / x) stops after 20,000 evaluations or a
    few more, with an :class:`AccuracyWarning` that names ``period=``.

    Weights and oscillation (``points`` cannot be combined with these):

    - ``weight=("cos", omega)`` or ``("sin", omega)``: the integral of f(x) cos(omega x)
      (or sin) for an f that does not itself oscillate. Each interval interpolates f at
      25 Chebyshev points inside it (never at its ends) and integrates the interpolant
      times the weight exactly, by modified Clenshaw-Curtis moments (Piessens and
      Branders, 1975), halving the interval with the largest error: the cost does not
      grow with omega. f may be singular at a finite a or b (log x, x^-1/2 at 0): where
      halving the interval at that end stops helping and it holds less than a period,
      it is integrated as the plain integral of f(x) cos(omega x), which extrapolates
      towards the singularity. On an infinite range the integrals over cycles of an odd
      number of half periods are summed and extrapolated (Levin's t transformation and
      Wynn's epsilon algorithm).
    - ``weight=("cauchy", c)``: the Cauchy principal value of the integral of
      f(x) / (x - c), a < c < b. Over the widest interval symmetric about c that fits,
      a modified Clenshaw-Curtis rule on 25 points inside it (c among them: f must be
      finite there), or, where its error is too large or f is not finite at a node, the
      integral of (f(c + s) - f(c - s)) / s, which has no singularity; the rest of the
      range is integrated as f(x) / (x - c). f is never evaluated at a or b.
    - ``period=p``: f oscillates with (asymptotic) period p on an infinite range, as
      sin(x) / x or a Bessel function does. The integrals over half periods are summed
      and extrapolated (Levin's t transformation, a form of Sidi's W transformation, and
      Wynn's epsilon algorithm); the first half period is integrated as above (never
      evaluating f at a), the others with Clenshaw-Curtis rules on interior points.
      On a finite range the hint is not needed and the plain integral is returned.

    ``vectorized=True`` passes each step's nodes to f as one 1-d float64 NumPy array and
    expects an array of the same shape back. A compiled ctypes ``double(double)``
    function is called through its pointer without the interpreter lock.

    Raises ValueError before any evaluation for a NaN bound, a negative or NaN tolerance,
    a breakpoint not strictly between a and b, or ``max_evaluations`` below the first
    step's 21 evaluations per piece, an omega that is not finite, a pole c not strictly
    between a and b, a period that is not positive and finite, or weight, period and
    points given together; TypeError if f is not callable or returns something that is
    not a real number, or weight is not such a pair.
    """
    if weight is not None or period is not None:
        if points is not None:
            raise ValueError("points cannot be combined with weight or period")
        return estimate("integral", weighted_integral(f, a, b, weight, period, rtol, atol, max_evaluations, vectorized))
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
