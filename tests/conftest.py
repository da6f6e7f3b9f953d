import os
from pathlib import Path

import pytest

import _orvane_core
import orvane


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


@pytest.fixture(scope="session")
def subprocess_environment():
    """The environment with PYTHONPATH naming, as absolute paths, the directories this process
    imported _orvane_core and orvane from (orvane's stubs sit beside it), so that a child
    Python in any working directory sees the same build."""
    directories = (Path(_orvane_core.__file__).parent, Path(orvane.__path__[0]).parent)
    return dict(os.environ, PYTHONPATH=os.pathsep.join(str(d.resolve()) for d in directories))
