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
) -> Taylor: ...
