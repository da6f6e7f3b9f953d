from __future__ import annotations

import math
import numbers
import operator
import warnings

import _orvane_precise

from . import _arguments as arg
from ._functions import Function
from ._results import AccuracyWarning, Estimate, estimate

_EXACT = 2**53  # beyond it, not every integer is a float


def _integer(name: str, k: object, *, infinite: bool = False) -> float:
    """k as the float the engine receives, refusing what is not an integer."""
    if isinstance(k, numbers.Integral):
        k = operator.index(k)
    elif isinstance(k, numbers.Real):
        k = float(k)
        if infinite and k == math.inf:
            return k
        if not k.is_integer():
            raise ValueError(f"{name} must be an integer, not {k!r}")
    else:
        raise TypeError(f"{name} must be an integer, not {type(k).__name__}")
    if abs(k) > _EXACT:
        raise ValueError(f"{name} must be at most 2**53 in magnitude")
    return float(k)


def nsum(
    f: Function,
    start: int,
    stop: float = math.inf,
    *,
    rtol: float = 1e-10,
    atol: float = 0.0,
    max_evaluations: int = 1_000_000,
    vectorized: bool = False,
) -> Estimate:
    """The sum of f(k) over the integers k from start to stop inclusive, with an estimate of its error.

    f is called with a float holding an integer (``2.0``, not ``2``), as every precise routine calls
    it; write ``(-1) ** int(k)`` or ``math.factorial(int(k))`` where the type matters. ``start`` and
    ``stop`` are integers (or floats holding one) up to 2**53 in magnitude; ``stop`` may be
    ``math.inf``.

    A finite range is summed term by term with compensated (Neumaier) addition: exact up to one
    rounding of the total for any count the budget allows.

    An infinite range is read in blocks (64 terms, then 256, 1024 and at most 4096), and the last
    half of them decides the method:

    - terms that fall geometrically fast: their sum, with a geometric bound on the rest;
    - alternating or linearly converging terms: Levin's t transformation (Levin, 1973) and Wynn's
      epsilon algorithm (Wynn, 1956) on the partial sums;
    - terms of one sign falling like a power of k: the Euler-Maclaurin formula in Gregory's form,
      the first half of the terms summed, the integral of f from the middle term on, and
      Gregory's corrections from differences of the integer terms. **This is the only case in
      which f is evaluated between integers** (at the quadrature nodes of that integral, all
      above the last term summed directly). If f is undefined there (it raises ValueError or
      ArithmeticError, returns NaN or something that is not a real number), Levin's u
      transformation of the partial sums is used instead. f must then be smooth between the
      integers: one that truncates its argument (``1 / int(k) ** 2``) is a staircase there, and
      the sum comes out wrong.

    Of the methods that fit, the one with the smallest error estimate wins; ``error`` estimates
    ``|value - sum|`` from the agreement of neighbouring orders or from the bound on the rest (a
    realistic estimate, not a guaranteed bound). A divergent series, with terms that do not fall,
    fall like k**-p with p <= 1, or a tail integral that does not settle (1 / (k log k)), gives
    ``converged=False`` and an :class:`AccuracyWarning` that says it diverges; so does a series
    whose terms keep their pattern only beyond the 4096 terms read.

    ``vectorized=True`` passes the integers of each block (or the quadrature nodes) to f as one
    1-d float64 NumPy array. A compiled ctypes ``double(double)`` function is called through its
    pointer without the interpreter lock. A ValueError or ArithmeticError raised by f at an
    integer is read as NaN there, which stops the sum (``converged=False``).

    Raises before any evaluation: TypeError if f is not callable or a bound is not a number;
    ValueError if start is not a finite integer, stop is neither an integer nor ``math.inf``,
    start > stop, a tolerance is negative or NaN, or ``max_evaluations`` is below 1.
    """
    first = _integer("start", start)
    last = _integer("stop", stop, infinite=True)
    raw = _orvane_precise.nsum(
        f,
        first,
        last,
        arg.tolerance("rtol", rtol),
        arg.tolerance("atol", atol),
        arg.budget("max_evaluations", max_evaluations),
        arg.flag("vectorized", vectorized),
    )
    value, error, evaluations, shortfall = raw
    if shortfall == "divergence":
        warnings.warn(
            f"nsum: the series appears to diverge (partial sum {value!r} after {evaluations} evaluations)",
            AccuracyWarning,
            stacklevel=2,
        )
        return Estimate(value, error, evaluations, False)
    return estimate("nsum", raw)
