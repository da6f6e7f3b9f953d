"""Derivatives, integrals, limits and Taylor series of Python callables.

Everything here is the native module ``_orvane_core``, re-exported.
"""

from _orvane_core import (
    __doc__ as _core_doc,
    __version__,
    backward_difference,
    derivative,
    derivative_richardson,
    first_derivative,
    forward_difference,
    gauss_legendre,
    integrate,
    nth_derivative,
    quad,
    romberg,
    second_derivative,
    simpson,
    trapezoidal,
)

__all__ = [
    "__version__",
    "derivative",
    "first_derivative",
    "second_derivative",
    "nth_derivative",
    "forward_difference",
    "backward_difference",
    "derivative_richardson",
    "integrate",
    "quad",
    "trapezoidal",
    "simpson",
    "romberg",
    "gauss_legendre",
]
