from collections.abc import Callable, Sequence
from typing import Any, Final, SupportsFloat, final

from _typeshed import structseq

import numpy as np
import numpy.typing as npt

# The package orvane.precise normalises every argument before it calls an entry.
_Function = (
    Callable[[float], SupportsFloat]
    | Callable[[npt.NDArray[np.float64]], npt.NDArray[np.floating[Any]] | npt.NDArray[np.integer[Any]] | Sequence[float]]
)

# Results are struct sequences: named tuples whose fields read by name.
@final
class Estimate(structseq[Any], tuple[float, float, int, str | None]):
    __match_args__: Final = ("value", "error", "evaluations", "shortfall")
    @property
    def value(self) -> float: ...
    @property
    def error(self) -> float: ...
    @property
    def evaluations(self) -> int: ...
    # None, or the name of what stopped the routine short of its tolerance.
    @property
    def shortfall(self) -> str | None: ...

@final
class SideLimit(structseq[Any], tuple[Estimate, bool]):
    __match_args__: Final = ("estimate", "exists")
    @property
    def estimate(self) -> Estimate: ...
    @property
    def exists(self) -> bool: ...

@final
class Limit(structseq[Any], tuple[SideLimit, SideLimit | None, SideLimit | None]):
    __match_args__: Final = ("limit", "left", "right")
    @property
    def limit(self) -> SideLimit: ...
    @property
    def left(self) -> SideLimit | None: ...
    @property
    def right(self) -> SideLimit | None: ...

@final
class Taylor(structseq[Any], tuple[list[float], list[float], float, int, str | None]):
    __match_args__: Final = ("coefficients", "errors", "radius", "evaluations", "shortfall")
    @property
    def coefficients(self) -> list[float]: ...
    @property
    def errors(self) -> list[float]: ...
    @property
    def radius(self) -> float: ...
    @property
    def evaluations(self) -> int: ...
    @property
    def shortfall(self) -> str | None: ...

def derivative(
    f: _Function,
    x: float,
    n: int,
    direction: str,
    rtol: float,
    max_evaluations: int,
    vectorized: bool,
    analytic: bool,
) -> Estimate: ...
def integral(
    f: _Function,
    a: float,
    b: float,
    rtol: float,
    atol: float,
    points: list[float],
    max_evaluations: int,
    vectorized: bool,
) -> Estimate: ...
def cubature(
    f: Callable[[npt.NDArray[np.float64]], Any],
    lower: list[float | Callable[..., Any]],
    upper: list[float | Callable[..., Any]],
    rtol: float,
    atol: float,
    max_evaluations: int,
    vectorized: bool,
) -> Estimate: ...
def limit(
    f: _Function,
    x: float,
    direction: str,
    rtol: float,
    max_evaluations: int,
    vectorized: bool,
) -> Limit: ...
def taylor(
    f: _Function,
    a: float,
    n: int,
    rtol: float,
    max_evaluations: int,
    vectorized: bool,
    analytic: bool,
) -> Taylor: ...
def nsum(
    f: _Function,
    start: float,
    stop: float,
    rtol: float,
    atol: float,
    max_evaluations: int,
    vectorized: bool,
) -> Estimate: ...
def fourier_integral(
    f: _Function,
    a: float,
    b: float,
    kind: str,
    omega: float,
    rtol: float,
    atol: float,
    max_evaluations: int,
    vectorized: bool,
) -> Estimate: ...
def principal_value(
    f: _Function,
    a: float,
    b: float,
    c: float,
    rtol: float,
    atol: float,
    max_evaluations: int,
    vectorized: bool,
) -> Estimate: ...
def periodic_integral(
    f: _Function,
    a: float,
    b: float,
    period: float,
    rtol: float,
    atol: float,
    max_evaluations: int,
    vectorized: bool,
) -> Estimate: ...

@final
class ArrayEstimate(structseq[Any], tuple[npt.NDArray[np.float64], npt.NDArray[np.float64], int, list[str | None]]):
    __match_args__: Final = ("value", "error", "evaluations", "shortfalls")
    @property
    def value(self) -> npt.NDArray[np.float64]: ...
    @property
    def error(self) -> npt.NDArray[np.float64]: ...
    @property
    def evaluations(self) -> int: ...
    # Per entry, None or the name of what stopped it short of its tolerance.
    @property
    def shortfalls(self) -> list[str | None]: ...

_PointsFunction = Callable[[npt.NDArray[np.float64]], Any]

def gradient(
    f: _PointsFunction, x: npt.NDArray[np.float64], rtol: float, max_evaluations: int, vectorized: bool
) -> ArrayEstimate: ...
def jacobian(
    f: _PointsFunction, x: npt.NDArray[np.float64], rtol: float, max_evaluations: int, vectorized: bool
) -> ArrayEstimate: ...
def hessian(
    f: _PointsFunction, x: npt.NDArray[np.float64], rtol: float, max_evaluations: int, vectorized: bool
) -> ArrayEstimate: ...
def derivatives(
    f: _Function,
    x: npt.NDArray[np.float64],
    n: int,
    direction: str,
    rtol: float,
    max_evaluations: int,
    vectorized: bool,
) -> ArrayEstimate: ...
