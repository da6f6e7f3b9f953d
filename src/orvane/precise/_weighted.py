"""The integral's weights and period hint, each sent to the engine's method for it."""

from __future__ import annotations

from typing import Any, Literal

import _orvane_precise

from . import _arguments as arg
from ._functions import Function

Weight = tuple[Literal["cos", "sin", "cauchy"], float]


def weighted_integral(
    f: Function,
    a: Any,
    b: Any,
    weight: Any,
    period: Any,
    rtol: Any,
    atol: Any,
    max_evaluations: Any,
    vectorized: Any,
) -> _orvane_precise.Estimate:
    """The engine's estimate of the integral with a weight or a period (one of them given)."""
    if weight is not None and period is not None:
        raise ValueError("give weight or period, not both")
    common = (
        arg.tolerance("rtol", rtol),
        arg.tolerance("atol", atol),
        arg.budget("max_evaluations", max_evaluations),
        arg.flag("vectorized", vectorized),
    )
    bounds = (arg.real("a", a), arg.real("b", b))
    if period is not None:
        return _orvane_precise.periodic_integral(f, *bounds, arg.real("period", period), *common)
    if not (isinstance(weight, tuple) and len(weight) == 2 and isinstance(weight[0], str)):
        raise TypeError(f"weight must be a pair such as ('cos', omega), not {type(weight).__name__}")
    kind, parameter = weight
    if kind == "cauchy":
        return _orvane_precise.principal_value(f, *bounds, arg.real("weight[1]", parameter), *common)
    if kind not in ("cos", "sin"):
        raise ValueError(f"weight must be ('cos', omega), ('sin', omega) or ('cauchy', c), not {kind!r}")
    return _orvane_precise.fourier_integral(f, *bounds, kind, arg.real("weight[1]", parameter), *common)
