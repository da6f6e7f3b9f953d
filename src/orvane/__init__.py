"""Derivatives, integrals, limits and Taylor series of Python callables.

The names here are the fixed rules of the native module ``_orvane_core``, re-exported.
``orvane.precise``, the tier to use for any answer you will rely on, is imported on first
use, so that ``import orvane`` stays as quick as the native module's import.
"""

from _orvane_core import (
    __version__,
    Both,
    Direction,
    Left,
    LimitResult,
    PowerSeries,
    Right,
    backward_difference,
    derivative,
    derivative_richardson,
    first_derivative,
    forward_difference,
    gauss_legendre,
    integrate,
    limit,
    limit_inf,
    limit_value,
    maclaurin,
    nth_derivative,
    quad,
    radius_of_convergence,
    romberg,
    second_derivative,
    simpson,
    taylor,
    taylor_error,
    taylor_eval,
    taylor_eval_with_coeffs,
    taylor_series,
    trapezoidal,
)

# typing.TYPE_CHECKING without importing typing, which would double the import's time;
# type checkers take the name itself as true.
TYPE_CHECKING = False
if TYPE_CHECKING:
    from . import precise as precise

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
    "Direction",
    "Both",
    "Left",
    "Right",
    "LimitResult",
    "limit",
    "limit_inf",
    "limit_value",
    "taylor",
    "maclaurin",
    "taylor_eval",
    "taylor_eval_with_coeffs",
    "taylor_error",
    "radius_of_convergence",
    "PowerSeries",
    "taylor_series",
]


def __dir__() -> list[str]:
    return sorted({*globals(), "precise"})


# Hidden from type checkers, which see the import above and so flag any other name.
if not TYPE_CHECKING:

    def __getattr__(name):
        if name == "precise":
            import importlib

            # Importing the submodule binds it as an attribute here, so this runs once.
            return importlib.import_module("orvane.precise")
        raise AttributeError(f"module 'orvane' has no attribute {name!r}")
