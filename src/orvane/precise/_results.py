"""The precise tier's result type and its warning."""

from __future__ import annotations

import warnings
from dataclasses import dataclass

import _orvane_precise


class AccuracyWarning(UserWarning):
    """A precise routine returned an estimate whose error did not meet the tolerance."""


@dataclass(frozen=True, slots=True)
class Estimate:
    """A value with its estimated absolute error.

    ``converged`` says whether ``error`` met the tolerance asked for; when it did not, the
    routine also issued an :class:`AccuracyWarning` saying why. ``float(estimate)`` is its value.
    """

    value: float
    error: float
    evaluations: int
    converged: bool

    def __float__(self) -> float:
        return self.value


# What stopped a routine short of its tolerance, as the engine names it.
_SHORTFALLS = {
    "budget": "max_evaluations was spent before the error met the tolerance",
    "roundoff": "rounding error in f's values limits the accuracy",
    "divergence": "the values grow without bound or do not settle",
    "nan": "f returned NaN",
}


def warn_shortfall(routine: str, shortfall: str, error: float, *, stacklevel: int = 4) -> None:
    """Issue the AccuracyWarning for ``shortfall`` at the line that called ``routine``: by
    default ``routine`` called a helper that called this; ``stacklevel=3`` when it calls
    this itself."""
    warnings.warn(
        f"{routine}: {_SHORTFALLS[shortfall]} (estimated error {error!r})",
        AccuracyWarning,
        stacklevel=stacklevel,
    )


def estimate(routine: str, raw: _orvane_precise.Estimate) -> Estimate:
    """The Estimate of the engine's, warning on a shortfall."""
    if raw.shortfall is not None:
        warn_shortfall(routine, raw.shortfall, raw.error)
    return Estimate(raw.value, raw.error, raw.evaluations, raw.shortfall is None)
