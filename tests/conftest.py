import pytest


class Recorder:
    """Wraps a function of one float and records every point it is called at."""

    def __init__(self, function):
        self.function = function
        self.points = []

    def __call__(self, x):
        self.points.append(x)
        return self.function(x)

    @property
    def calls(self):
        return len(self.points)


@pytest.fixture
def record():
    """``f = record(lambda t: t * t)``; afterwards ``f.points`` lists the evaluations in order."""
    return Recorder
