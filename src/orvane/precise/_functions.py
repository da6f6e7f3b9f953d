"""What the precise routines take as f, for type checkers.

A plain f maps a float to a real number; a ctypes ``double(double)`` function is one. With
``vectorized=True`` f maps a 1-d float64 array to an array (or sequence) of real numbers of its
shape. f's results are checked again when it is called: these types catch the mistake earlier.
"""

from __future__ import annotations

from collections.abc import Callable, Sequence
from typing import Any, SupportsFloat, Union

import numpy as np
import numpy.typing as npt

ScalarFunction = Callable[[float], SupportsFloat]
VectorizedFunction = Callable[
    [npt.NDArray[np.float64]], Union[npt.NDArray[np.floating[Any]], npt.NDArray[np.integer[Any]], Sequence[float]]
]
Function = Union[ScalarFunction, VectorizedFunction]
