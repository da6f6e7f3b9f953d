from collections.abc import Callable
from typing import Any

# (value, error, evaluations, shortfall): shortfall is None or the name of what stopped the routine.
_RawEstimate = tuple[float, float, int, str | None]

def derivative(
    f: Callable[[Any], Any],
    x: float,
    n: int,
    direction: str,
    rtol: float,
    max_evaluations: int,
    vectorized: bool,
) -> _RawEstimate: ...
def integral(
    f: Callable[[Any], Any],
    a: float,
    b: float,
    rtol: float,
    atol: float,
    points: list[float],
    max_evaluations: int,
    vectorized: bool,
) -> _RawEstimate: ...

# (coefficients, errors, radius, evaluations, shortfall)
def taylor(
    f: Callable[[Any], Any],
    a: float,
    n: int,
    rtol: float,
    max_evaluations: int,
    vectorized: bool,
) -> tuple[list[float], list[float], float, int, str | None]: ...

# (value, error, evaluations, shortfall, exists) of a limit or one of its sides.
_RawSide = tuple[float, float, int, str | None, bool]

def limit(
    f: Callable[[Any], Any],
    x: float,
    direction: str,
    rtol: float,
    max_evaluations: int,
    vectorized: bool,
) -> tuple[_RawSide, _RawSide | None, _RawSide | None]: ...
def nsum(
    f: Callable[[Any], Any],
    start: float,
    stop: float,
    rtol: float,
    atol: float,
    max_evaluations: int,
    vectorized: bool,
) -> _RawEstimate: ...
def fourier_integral(
    f: Callable[[Any], Any],
    a: float,
    b: float,
    kind: str,
    omega: float,
    rtol: float,
    atol: float,
    max_evaluations: int,
    vectorized: bool,
) -> _RawEstimate: ...
def principal_value(
    f: Callable[[Any], Any],
    a: float,
    b: float,
    c: float,
    rtol: float,
    atol: float,
    max_evaluations: int,
    vectorized: bool,
) -> _RawEstimate: ...
def periodic_integral(
    f: Callable[[Any], Any],
    a: float,
    b: float,
    period: float,
    rtol: float,
    atol: float,
    max_evaluations: int,
    vectorized: bool,
) -> _RawEstimate: ...
