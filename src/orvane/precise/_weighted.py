"""The integral's weights and period hint, each sent to the engine's method for it."""

from __future__ import annotations

import numbers
from collections.abc import Callable
from typing import Any, Literal, Union

import _orvane_precise

Weight = Union[tuple[Literal["cos", "sin", "cauchy"], float]]


def weighted_integral(
    f: Callable[[Any], Any],
    a: float,
    b: float,
    weight: Weight | None,
    period: float | None,
    rtol: float,
    atol: float,
    max_evaluations: int,
    vectorized: bool,
) -> tuple[float, float, int, str | None]:
    """The engine's raw estimate of the integral with a weight or a period (one of them given)."""
    if weight is not None and period is not None:
        raise ValueError("give weight or period, not both")
    if period is not None:
        return _orvane_precise.periodic_integral(f, a, b, period, rtol, atol, max_evaluations, vectorized)
    if not (isinstance(weight, tuple) and len(weight) == 2 and isinstance(weight[0], str)):
        raise TypeError(f"weight must be a pair such as ('cos', omega), not {weight!r}")
    kind, parameter = weight
    if not isinstance(parameter, numbers.Real):
        raise TypeError(f"the weight's parameter must be a real number, not {type(parameter).__name__}")
    if kind == "cauchy":
        return _orvane_precise.principal_value(f, a, b, parameter, rtol, atol, max_evaluations, vectorized)
    if kind not in ("cos", "sin"):
        raise ValueError(f"weight must be ('cos', omega), ('sin', omega) or ('cauchy', c), not {kind!r}")
    return _orvane_precise.fourier_integral(f, a, b, kind, parameter, rtol, atol, max_evaluations, vectorized)
