from __future__ import annotations

from collections.abc import Callable, Iterable
from typing import Any, SupportsFloat

import _orvane_precise

from ._results import Estimate, estimate


def integral(
    f: Callable[[float], SupportsFloat] | Callable[[Any], Any],
    a: float,
    b: float,
    *,
    rtol: float = 1e-10,
    atol: float = 0.0,
    points: Iterable[float] | None = None,
    max_evaluations: int = 1_000_000,
    vectorized: bool = False,
) -> Estimate:
    """The integral of f from a to b, with an estimate of its error."""
    breakpoints = [] if points is None else [float(p) for p in points]
    raw = _orvane_precise.integral(f, a, b, rtol, atol, breakpoints, max_evaluations, vectorized)
    return estimate("integral", raw)
