"""What the precise routines take as f, for type checkers.

A plain f maps a float to a real number; a ctypes ``double(double)`` function is one. With
``vectorized=True`` f maps a 1-d float64 array to an array (or sequence) of real numbers of its
shape. f's results are checked again when it is called: these types catch the mistake earlier.
With ``analytic=True`` f maps a complex number (or a complex128 array) to a number (``cmath.exp``).
"""

from __future__ import annotations

from collections.abc import Callable, Sequence
from typing import Any, SupportsComplex, SupportsFloat, Union

import numpy as np
import numpy.typing as npt

ScalarFunction = Callable[[float], SupportsFloat]
VectorizedFunction = Callable[
    [npt.NDArray[np.float64]], Union[npt.NDArray[np.floating[Any]], npt.NDArray[np.integer[Any]], Sequence[float]]
]
Function = Union[ScalarFunction, VectorizedFunction]
AnalyticFunction = Union[
    Callable[[complex], Union[SupportsComplex, SupportsFloat]],
    Callable[[npt.NDArray[np.complex128]], Union[npt.NDArray[Any], Sequence[complex]]],
]
