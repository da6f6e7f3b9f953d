from __future__ import annotations

from typing import Literal

import _orvane_precise

from . import _arguments as arg
from ._functions import Function
from ._results import Estimate, estimate


def derivative(
    f: Function,
    x: float,
    n: int = 1,
    *,
    direction: Literal["both", "left", "right"] = "both",
    rtol: float = 1e-6,
    max_evaluations: int = 10_000,
    vectorized: bool = False,
) -> Estimate:
    """The n-th derivative of f at x (n from 0 to 20), with an estimate of its error.

    The routine picks its steps: difference quotients at steps halving from about |x| / 2 (or
    1/2 near zero), extrapolated to step zero (Ridders' method, on power-of-two stencils with
    Fornberg's weights); the entry with the smallest error estimate wins. The steps halve until
    the rounding or noise in f's values outgrows the best estimate, typically 13 to 17
    evaluations for orders 1 to 4. ``error`` is the larger difference from the two entries the
    winner was extrapolated from, plus the rounding or noise it carries from f's values: a
    realistic bound, not a guaranteed one. ``rtol`` is the relative error that counts as
    converged; the result is usually far better than the default asks.

    ``direction="left"`` or ``"right"`` evaluates f only on that side of x, never at x itself
    (for x at the edge of f's domain); n = 0 then gives the limit of f from that side. With
    ``"both"``, n = 0 gives f(x) from one evaluation. A point where f returns NaN or an
    infinity, or raises ValueError or ArithmeticError, restarts the steps much smaller.

    ``max_evaluations`` bounds the work; ``vectorized=True`` passes several steps' points as one
    NumPy array. An :class:`AccuracyWarning` says why when the error does not meet ``rtol``.
    """
    raw = _orvane_precise.derivative(
        f,
        arg.real("x", x),
        arg.count("n", n),
        arg.direction("direction", direction),
        arg.tolerance("rtol", rtol),
        arg.budget("max_evaluations", max_evaluations),
        arg.flag("vectorized", vectorized),
    )
    return estimate("derivative", raw)
