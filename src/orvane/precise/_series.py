from __future__ import annotations

import numbers
from dataclasses import dataclass
from typing import Any, overload

import numpy as np
import numpy.typing as npt

import _orvane_precise

from . import _arguments as arg
from ._functions import AnalyticFunction, Function
from ._results import result_type, warn_shortfall


@result_type
@dataclass(frozen=True, slots=True, eq=False)
class TaylorEstimate:
    """Taylor coefficients ``c_k`` of f about ``center``, each with its estimated absolute error.

    ``radius`` estimates the radius of convergence (``inf`` for an entire function, NaN when
    too few coefficients were accurate to tell); ``converged`` says whether every error met
    the tolerance asked for. Calling the estimate evaluates the polynomial
    ``sum c_k (x - center)**k`` at a float, or elementwise over a NumPy array.
    """

    coefficients: tuple[float, ...]
    errors: tuple[float, ...]
    center: float
    radius: float
    evaluations: int
    converged: bool

    @overload
    def __call__(self, x: float) -> float: ...
    @overload
    def __call__(self, x: npt.ArrayLike) -> npt.NDArray[np.float64]: ...

    def __call__(self, x: Any) -> Any:
        if isinstance(x, numbers.Real):
            h = float(x) - self.center
            total = 0.0
            for c in reversed(self.coefficients):
                total = total * h + c
            return total
        offsets = np.asarray(x, dtype=np.float64) - self.center
        values = np.zeros_like(offsets)
        for c in reversed(self.coefficients):
            values = values * offsets + c
        return values


def taylor(
    f: Function | AnalyticFunction,
    a: float,
    n: int = 10,
    *,
    rtol: float = 1e-6,
    max_evaluations: int = 10_000,
    vectorized: bool = False,
    analytic: bool = False,
) -> TaylorEstimate:
    """The first n Taylor coefficients of f about a, with their errors and the radius of convergence.

    f is called at real points only: at the Chebyshev points of intervals [a - r, a + r],
    the widest that f's values allow first (doubled while f is smooth there, halved where
    f returns NaN or raises ValueError or ArithmeticError, so that f may be undefined
    beyond its nearest singularity), then narrower ones, at least three. Each coefficient
    is taken from an interval's polynomial interpolant or, when those miss ``rtol``, from a
    rational fit of all the samples continued onto a circle about a, whichever has the
    smaller error; no further evaluations are spent on that. n runs from 1 to 128. ``errors[k]``
    estimates the absolute error of ``coefficients[k]``; every one meets ``rtol`` relative
    to its coefficient (for a vanishing one, to its neighbours' size) unless an
    :class:`AccuracyWarning` said why not. ``radius`` comes from the coefficients' ratios.

    With ``vectorized=True`` f gets the points of each interval as one NumPy array.

    ``analytic=True`` is for an f that accepts complex arguments, is analytic near a and real
    on the real line: the coefficients then come from Cauchy integrals on circles about a, by
    FFT (Lyness and Moler, 1967; Fornberg, 1981), each coefficient from the circle whose
    radius gives it the least estimated error (Bornemann, 2011); radii are searched for a few
    orders from the highest down. ``errors[k]`` is twice the top Fourier coefficients' size (or
    twice f's rounding) over r^k. f is called with a Python complex, or with a complex128 array
    when vectorized; one that raises TypeError there (``math.exp``) gets a TypeError saying that
    ``analytic=True`` needs complex arguments, and a compiled ctypes function is refused.
    """
    center = arg.real("a", a)
    raw = _orvane_precise.taylor(
        f,
        center,
        arg.count("n", n),
        arg.tolerance("rtol", rtol),
        arg.budget("max_evaluations", max_evaluations),
        arg.flag("vectorized", vectorized),
        arg.flag("analytic", analytic),
    )
    if raw.shortfall is not None:
        warn_shortfall("taylor", raw.shortfall, max(raw.errors), stacklevel=3)
    return TaylorEstimate(
        tuple(raw.coefficients), tuple(raw.errors), center, raw.radius, raw.evaluations, raw.shortfall is None
    )
