"""Timing, evaluation counts and errors, shared by every comparison.

A contender is one statement timed with ``timeit`` in its own namespace, so a
call costs what it costs when written in a program, with no wrapper of ours in
the way. Contenders compared with each other are timed in turns, repeat after
repeat: each shows the median of its samples, and a ratio is the median over
repeats of the ratio of two samples taken back to back, so that load elsewhere
on the machine, which comes and goes over seconds, lands on both alike.
"""

import math
import statistics
import timeit
from dataclasses import dataclass


@dataclass(frozen=True)
class Settings:
    repeats: int
    sample_seconds: float
    # Evaluations per call in the per-evaluation rows.
    per_evaluation_n: int


FULL = Settings(repeats=15, sample_seconds=0.025, per_evaluation_n=10**6)
QUICK = Settings(repeats=5, sample_seconds=0.005, per_evaluation_n=10**5)


class Counted:
    """Passes every call on to ``f`` and counts calls and points (array elements)."""

    def __init__(self, f):
        self.f = f
        self.calls = 0
        self.points = 0

    def __call__(self, x):
        self.calls += 1
        self.points += getattr(x, "size", 1)
        return self.f(x)

    def __str__(self):
        if self.points == self.calls:
            return f"{self.calls:,}"
        return f"{self.points:,} in {self.calls:,} calls"


@dataclass
class Contender:
    """``stmt`` run with ``names`` as its globals; ``names["f"]`` is the function evaluated."""

    label: str
    stmt: str
    names: dict

    def result(self):
        return eval(self.stmt, dict(self.names))

    def evaluations(self):
        counted = Counted(self.names["f"])
        eval(self.stmt, {**self.names, "f": counted})
        return counted


@dataclass
class Timing:
    contender: Contender
    samples: list  # time of one run of the statement, one sample per repeat
    result: object
    evaluations: Counted

    @property
    def seconds(self):
        return statistics.median(self.samples)


def paired_ratio(ours, baseline):
    """Median over repeats of ours / baseline, for two lists of samples taken in turns."""
    return statistics.median(o / b for o, b in zip(ours, baseline, strict=True))


def calls_per_sample(timer, seconds):
    """The smallest count of 1, 2, 5, 10, 20, ... calls that lasts ``seconds``."""
    scale = 1
    while True:
        for step in (1, 2, 5):
            if timer.timeit(scale * step) >= seconds:
                return scale * step
        scale *= 10


def time_interleaved(contenders, settings):
    """One Timing per contender, in the order given."""
    timers = [timeit.Timer(c.stmt, globals=dict(c.names)) for c in contenders]
    counts = [calls_per_sample(t, settings.sample_seconds) for t in timers]
    samples = [[] for _ in contenders]
    for _ in range(settings.repeats):
        for timer, count, kept in zip(timers, counts, samples, strict=True):
            kept.append(timer.timeit(count) / count)
    return [
        Timing(c, s, c.result(), c.evaluations()) for c, s in zip(contenders, samples, strict=True)
    ]


def error(result, exact):
    """Largest absolute error over the values of a result (a number, a sequence or a limit)."""
    if hasattr(result, "value"):
        result = result.value
    if isinstance(exact, (list, tuple)):
        return max(abs(complex(r) - e) for r, e in zip(result, exact, strict=True))
    value = complex(result)
    if math.isinf(exact) and value == exact:
        return 0.0
    return abs(value - exact)
