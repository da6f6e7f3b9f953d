"""Limits that recognise an infinite limit and one that does not exist."""

from __future__ import annotations

from dataclasses import dataclass, replace
from typing import Literal

import _orvane_precise

from . import _arguments as arg
from ._functions import Function
from ._results import result_type, warn_shortfall


@result_type
@dataclass(frozen=True, slots=True, eq=False)
class LimitEstimate:
    """A limit with its estimated absolute error and the verdict on its existence.

    ``value`` is the limit, ``math.inf`` or ``-math.inf`` for an infinite limit, and NaN when
    there is none (``exists`` is then false). ``error`` estimates ``|value - limit|`` for a
    finite value and is ``inf`` otherwise. ``converged`` says whether the verdict is sure: a
    finite value whose error met the tolerance, an infinite limit, or one shown not to exist;
    when it is not, the routine also issued an :class:`AccuracyWarning` saying why. A two-sided
    limit at a finite point carries its one-sided limits in ``left`` and ``right`` (so that a
    jump shows both sides); they are None otherwise. ``float(limit)`` is its value.
    """

    value: float
    error: float
    exists: bool
    evaluations: int
    converged: bool
    left: LimitEstimate | None = None
    right: LimitEstimate | None = None

    def __float__(self) -> float:
        return self.value


def _side(raw: _orvane_precise.SideLimit) -> LimitEstimate:
    found = raw.estimate
    return LimitEstimate(found.value, found.error, raw.exists, found.evaluations, found.shortfall is None)


def _limit_estimate(raw: _orvane_precise.Limit) -> LimitEstimate:
    """The LimitEstimate of the engine's, warning (at the caller of limit) on a shortfall."""
    found = raw.limit.estimate
    if found.shortfall is not None:
        warn_shortfall("limit", found.shortfall, found.error)
    sides = [None if side is None else _side(side) for side in (raw.left, raw.right)]
    return replace(_side(raw.limit), left=sides[0], right=sides[1])


def limit(
    f: Function,
    x: float,
    direction: Literal["both", "left", "right"] = "both",
    *,
    rtol: float = 1e-10,
    max_evaluations: int = 1000,
    vectorized: bool = False,
) -> LimitEstimate:
    """The limit of f at x (a float, ``math.inf`` and ``-math.inf`` included), from ``direction``.

    Each side is walked on distances shrinking by a factor 2.1 from about 1/2 (at +-inf, on points
    growing by 2.1 from about 2); f is never evaluated at x. The samples are extrapolated to
    distance 0 by Richardson's extrapolation (an expansion in powers of the distance or of its
    square), Wynn's epsilon algorithm (any powers, and logarithms times powers) and Levin's u
    transformation (convergence as slow as 1/log of the distance); the estimate whose neighbours in
    its table agree best is kept, and ``error`` is twice their largest disagreement. Samples that lose digits to cancellation as the distance
    shrinks stop agreeing, so the walk keeps the estimate from before them. Samples that turn
    exactly equal (often exact zeros of cancellation, not of f: ``(sqrt(1e16 + t) - 1e8) / t`` is
    0 for ``|t| < 1``) make a limit only when the samples before them settle into that value;
    reached by a jump, they are as uncertain as the jump. Where the walk's first samples are
    already equal, up to eight more farther out show how they were reached. Samples that grow
    steadily (like a power of the distance or its logarithm) give an infinite limit; samples that
    oscillate without settling, or two sides that disagree beyond their errors, give none.

    At +-inf the direction is implied ("both" or the side the infinity is approached from). A
    ValueError or ArithmeticError raised by f, or a result that is not a real number (a complex
    power of a negative base), is read as "f is undefined there"; a two-sided
    limit where f is undefined on one whole side (``math.sqrt`` at 0) is the other side's limit,
    the limit within f's domain, with the undefined side in ``left`` or ``right`` (NaN, exists
    false). The work is bounded by ``max_evaluations`` (a two-sided call gives each side half);
    the tolerance is ``rtol`` relative to the larger of ``|value|`` and the largest ``|f|`` the
    walk met before its best estimate.
    """
    raw = _orvane_precise.limit(
        f,
        arg.real("x", x),
        arg.direction("direction", direction),
        arg.tolerance("rtol", rtol),
        arg.budget("max_evaluations", max_evaluations),
        arg.flag("vectorized", vectorized),
    )
    return _limit_estimate(raw)
