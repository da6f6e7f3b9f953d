"""A function of one float that remembers where it was evaluated, for the plotting examples."""

from collections.abc import Callable, Sequence
from typing import TypeVar


class Recorder:
    """Calls ``function`` and keeps every point and value, in the order of the calls."""

    def __init__(self, function: Callable[[float], float]) -> None:
        self.function = function
        self.points: list[float] = []
        self.values: list[float] = []

    def __call__(self, x: float) -> float:
        y = self.function(x)
        self.points.append(x)
        self.values.append(y)
        return y


Setting = TypeVar("Setting", int, float)

# An exact result is drawn at this error, since a log scale has no zero.
FLOOR = 1e-17


def convergence(
    compute: Callable[[Callable[[float], float], float, float, Setting], float],
    settings: Sequence[Setting],
    f: Callable[[float], float],
    a: float,
    b: float,
    exact: float,
) -> tuple[list[int], list[float]]:
    """Evaluations and relative error of ``compute(f, a, b, setting)`` for each setting."""
    evaluations, errors = [], []
    for setting in settings:
        recorder = Recorder(f)
        value = compute(recorder, a, b, setting)
        evaluations.append(len(recorder.points))
        errors.append(max(abs(value - exact) / abs(exact), FLOOR))
    return evaluations, errors
