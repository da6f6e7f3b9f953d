"""The result of a precise routine with many entries: values and errors as arrays."""

from __future__ import annotations

import warnings
from collections import Counter
from dataclasses import dataclass
from typing import Any

import numpy as np
import numpy.typing as npt

import _orvane_precise

from ._results import _SHORTFALLS, AccuracyWarning


@dataclass(frozen=True, slots=True, eq=False, repr=False)
class ArrayEstimate:
    """Values with their estimated absolute errors, entry by entry.

    ``value`` and ``error`` are read-only float64 arrays of one shape: ``error[i]`` estimates
    ``|value[i] - exact[i]|``. ``evaluations`` counts the calls of f (the points, with
    ``vectorized=True``). ``converged`` says whether every entry met the tolerance; when one
    did not, the routine also issued an :class:`AccuracyWarning` saying how many and why.
    Two estimates are equal when their arrays hold the same values (NaN equal to NaN).
    """

    value: npt.NDArray[np.float64]
    error: npt.NDArray[np.float64]
    evaluations: int
    converged: bool

    def __post_init__(self) -> None:
        for name in ("value", "error"):
            array = np.array(getattr(self, name), dtype=np.float64)
            array.flags.writeable = False
            object.__setattr__(self, name, array)
        if self.value.shape != self.error.shape:
            raise ValueError(f"value and error must have one shape, not {self.value.shape} and {self.error.shape}")

    @property
    def shape(self) -> tuple[int, ...]:
        return self.value.shape

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, ArrayEstimate):
            return NotImplemented
        return (
            self.shape == other.shape
            and np.array_equal(self.value, other.value, equal_nan=True)
            and np.array_equal(self.error, other.error, equal_nan=True)
            and (self.evaluations, self.converged) == (other.evaluations, other.converged)
        )

    __hash__ = None  # type: ignore[assignment]

    def __repr__(self) -> str:
        with np.printoptions(floatmode="unique", threshold=1000):
            arrays = f"value={self.value!r}, error={self.error!r}"
        return f"ArrayEstimate({arrays}, evaluations={self.evaluations}, converged={self.converged})"

    def __reduce__(self) -> tuple[Any, ...]:
        return ArrayEstimate, (np.array(self.value), np.array(self.error), self.evaluations, self.converged)


def array_estimate(routine: str, raw: _orvane_precise.ArrayEstimate, shape: tuple[int, ...], *, stacklevel: int) -> ArrayEstimate:
    """The ArrayEstimate of the engine's flat result, warning at ``stacklevel`` (as for
    warnings.warn, counted from the caller of this) when entries missed the tolerance."""
    value, error, evaluations, shortfalls = raw
    missed = Counter(s for s in shortfalls if s is not None)
    if missed:
        reasons = "; ".join(f"{_SHORTFALLS[s]} ({count})" for s, count in missed.most_common())
        worst = float(np.nanmax(np.where(np.isnan(error), np.inf, error)))
        warnings.warn(
            f"{routine}: {sum(missed.values())} of {len(shortfalls)} entries missed the tolerance: {reasons} "
            f"(largest estimated error {worst!r})",
            AccuracyWarning,
            stacklevel=stacklevel + 1,
        )
    return ArrayEstimate(value.reshape(shape), error.reshape(shape), evaluations, not missed)
