"""The precise tier's result type and its warning."""

from __future__ import annotations

import dataclasses
import math
import warnings
from typing import Any, TypeVar

import _orvane_precise

_T = TypeVar("_T")


def _comparable(field: Any) -> Any:
    """The field as equality sees it: NaN (which is no value, but is a result) as one thing."""
    if isinstance(field, float) and math.isnan(field):
        return _NaN
    if isinstance(field, tuple):
        return tuple(map(_comparable, field))
    return field


class _NaN:
    """Stands for every NaN in a result's equality and hash."""


def _refuse_change(self: object, name: str, value: object = None) -> None:
    raise dataclasses.FrozenInstanceError(
        f"{type(self).__name__} is immutable; dataclasses.replace() makes a changed copy"
    )


def result_type(cls: type[_T]) -> type[_T]:
    """Makes a frozen dataclass made with ``eq=False`` a result type: results compare equal
    when their fields do, NaN included (so that a result equals its pickled copy), say that
    they are immutable when assigned to, and format as their ``value`` when they have one."""

    def fields(self: Any) -> tuple[Any, ...]:
        return tuple(_comparable(getattr(self, f.name)) for f in dataclasses.fields(self))

    def __eq__(self: Any, other: object) -> bool:
        return fields(self) == fields(other) if type(other) is type(self) else NotImplemented

    def __hash__(self: Any) -> int:
        return hash(fields(self))

    cls.__eq__ = __eq__  # type: ignore[method-assign,assignment]
    cls.__hash__ = __hash__  # type: ignore[method-assign,assignment]
    cls.__setattr__ = _refuse_change  # type: ignore[method-assign,assignment]
    cls.__delattr__ = _refuse_change  # type: ignore[method-assign,assignment]
    if "value" in {f.name for f in dataclasses.fields(cls)}:

        def __format__(self: Any, format_spec: str) -> str:
            return format(self.value, format_spec) if format_spec else str(self)

        cls.__format__ = __format__  # type: ignore[method-assign,assignment]
    return cls


class AccuracyWarning(UserWarning):
    """A precise routine returned an estimate whose error did not meet the tolerance."""


@result_type
@dataclasses.dataclass(frozen=True, slots=True, eq=False)
class Estimate:
    """A value with its estimated absolute error.

    ``converged`` says whether ``error`` met the tolerance asked for; when it did not, the
    routine also issued an :class:`AccuracyWarning` saying why. ``float(estimate)`` is its value,
    and a format string formats the value: ``f"{estimate:.3f}"``. Like every result of the precise
    tier it is immutable, and equal to another when their fields are, NaN equal to NaN, so that
    a result equals its pickled copy.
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
    "oscillation": "the tail oscillates without decaying fast: pass period= (f's period) or weight=",
    "resolution": "doubles cannot resolve the points f would need (they round onto each other or overflow)",
    "overflow": "f's values are finite but their weighted sums overflowed: scale f down",
}


# Where a routine can say more than the shared text.
_ROUTINE_SHORTFALLS = {
    ("integral", "divergence"): "the integral appears to diverge: the values grow without bound or do not settle",
}


def warn_shortfall(routine: str, shortfall: str, error: float, *, stacklevel: int = 4) -> None:
    """Issue the AccuracyWarning for ``shortfall`` at the line that called ``routine``: by
    default ``routine`` called a helper that called this; ``stacklevel=3`` when it calls
    this itself."""
    reason = _ROUTINE_SHORTFALLS.get((routine, shortfall), _SHORTFALLS[shortfall])
    warnings.warn(
        f"{routine}: {reason} (estimated error {error!r})",
        AccuracyWarning,
        stacklevel=stacklevel,
    )


def estimate(routine: str, raw: _orvane_precise.Estimate) -> Estimate:
    """The Estimate of the engine's, warning on a shortfall."""
    if raw.shortfall is not None:
        warn_shortfall(routine, raw.shortfall, raw.error)
    return Estimate(raw.value, raw.error, raw.evaluations, raw.shortfall is None)
