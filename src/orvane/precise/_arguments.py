"""The boundary of the precise tier: every routine passes its arguments through these before the
engine sees them, so that a bad value for a parameter is refused alike by every routine, in
words that name the parameter, before f is called.

Each function takes the parameter's name and the value the caller gave, and returns the value
in the one type the engine takes. Types are settled here; ranges that depend on the method (the
highest order of a derivative, the least budget of a first step) are the engine's to refuse, so
integers are only clamped here into the engine's range, where the engine's own test refuses them.
"""

from __future__ import annotations

import math
import operator
from collections.abc import Iterable
from typing import Any

import numpy as np

_INT_RANGE = (-(2**31), 2**31 - 1)
_INT64_RANGE = (-(2**63), 2**63 - 1)
DIRECTIONS = ("both", "left", "right")


def _type_name(value: object) -> str:
    return type(value).__name__


def real(name: str, value: Any) -> float:
    """A real number as a float: a float, an int, a NumPy scalar or 0-d array, anything with
    ``__float__``; never text (which float() would parse) nor a complex number."""
    if type(value) is float:
        return value
    if (
        isinstance(value, (str, bytes, complex, np.complexfloating))
        or (isinstance(value, np.ndarray) and value.ndim != 0)
        or not (hasattr(type(value), "__float__") or hasattr(type(value), "__index__"))
    ):
        raise TypeError(f"{name} must be a real number, not {_type_name(value)}")
    try:
        return float(value)
    except OverflowError:
        raise ValueError(f"{name} is too large for a float") from None
    except (TypeError, ValueError) as error:
        raise TypeError(f"{name} must be a real number: float() of its {_type_name(value)} failed") from error


def _integer(name: str, value: Any, bounds: tuple[int, int]) -> int:
    if type(value) is int and bounds[0] <= value <= bounds[1]:
        return value
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an integer, not {_type_name(value)}") from None
    return min(max(number, bounds[0]), bounds[1])


def count(name: str, value: Any) -> int:
    """An order or a number of terms: an integer, clamped into a C int."""
    return _integer(name, value, _INT_RANGE)


def budget(name: str, value: Any) -> int:
    """A number of evaluations: an integer, clamped into a 64-bit integer."""
    return _integer(name, value, _INT64_RANGE)


def tolerance(name: str, value: Any) -> float:
    """A tolerance: a finite real number >= 0 (a routine that needs it positive refuses 0)."""
    number = value if type(value) is float else real(name, value)
    if not (0.0 <= number < math.inf):
        raise ValueError(f"{name} must be a finite number >= 0, not {number!r}")
    return number


def direction(name: str, value: Any) -> str:
    """One of "both", "left" and "right"."""
    if type(value) is str and value in DIRECTIONS:
        return value
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a str, not {_type_name(value)}")
    if value not in DIRECTIONS:
        raise ValueError(f"{name} must be 'both', 'left' or 'right', not {value!r}")
    return str(value)


def flag(name: str, value: Any) -> bool:
    """True or False (NumPy's booleans included)."""
    if value is True or value is False:
        return value
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} must be True or False, not {_type_name(value)}")
    return bool(value)


def reals(name: str, values: Iterable[Any] | None) -> list[float]:
    """An iterable of real numbers as a list of floats; None is the empty list."""
    if values is None:
        return []
    if isinstance(values, (str, bytes)) or not isinstance(values, Iterable):
        raise TypeError(f"{name} must be an iterable of real numbers, not {_type_name(values)}")
    return [real(f"{name}[{i}]", value) for i, value in enumerate(values)]
