"""A function of one float that remembers where it was evaluated, for the plotting examples."""

from collections.abc import Callable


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
