"""orvane.precise.derivative at an array of 1,000 points against a Python loop of scalar calls.

Three functions of the one-variable set (bench/precise_derivative_problems.py), first and second
derivatives at 1,000 points spread over an interval: the largest error against exact derivatives
(mpmath at 30 digits), and the time of one call: the loop of scalar calls with `math` functions
(the baseline), one array call with the same functions, one with NumPy's functions and
vectorized=True, and scipy.differentiate.derivative (first derivatives) on the same array.

    python bench/precise_derivative_points.py [--update-docs]
"""

import math
import sys
import time
import warnings
from pathlib import Path

import mpmath
import numpy
from scipy import differentiate

sys.path.insert(0, str(Path(__file__).resolve().parent))

import orvane.precise  # noqa: E402
from precise_report import command_line, markdown_table  # noqa: E402

POINTS = 1000

# name, interval, build(M)
FUNCTIONS = [
    ("sin(x)", (-3.0, 3.0), lambda M: M.sin),
    ("exp(sin x)", (0.0, 6.0), lambda M: lambda x: M.exp(M.sin(x))),
    ("1/(1 + x^2)", (-2.0, 2.0), lambda M: lambda x: 1 / (1 + x * x)),
]


class _NumPy:
    sin, exp = numpy.sin, numpy.exp


def exact(build, xs, n):
    with mpmath.workdps(30):
        f = build(mpmath)
        return numpy.array([float(mpmath.diff(f, mpmath.mpf(float(x)), n)) for x in xs])


def loop(f, xs, n):
    return numpy.array([orvane.precise.derivative(f, float(x), n).value for x in xs])


def array_call(f, xs, n):
    return orvane.precise.derivative(f, xs, n).value


def vectorized_call(f, xs, n):
    return orvane.precise.derivative(f, xs, n, vectorized=True).value


def scipy_call(f, xs, n):
    return differentiate.derivative(f, xs).df


# name: (call, module, orders)
CONTENDERS = {
    "loop of scalar calls": (loop, math, (1, 2)),
    "one array call": (array_call, math, (1, 2)),
    "one array call, vectorized": (vectorized_call, _NumPy, (1, 2)),
    "scipy.differentiate.derivative": (scipy_call, _NumPy, (1,)),
}


def best_times(calls, rounds=9):
    """The best time of each call, the calls taken in turns round after round, so that load
    elsewhere on the machine lands on all alike."""
    best = [math.inf] * len(calls)
    for _ in range(rounds):
        for i, call in enumerate(calls):
            start = time.perf_counter()
            call()
            best[i] = min(best[i], time.perf_counter() - start)
    return best


def measure():
    lines = []
    for label, (a, b), build in FUNCTIONS:
        xs = numpy.linspace(a, b, POINTS)
        for n in (1, 2):
            truth = exact(build, xs, n)
            taking = {name: (call, build(module)) for name, (call, module, orders) in CONTENDERS.items() if n in orders}
            with warnings.catch_warnings(), numpy.errstate(all="ignore"):
                warnings.simplefilter("ignore")
                worst = {name: float(numpy.max(numpy.abs(call(f, xs, n) - truth))) for name, (call, f) in taking.items()}
                seconds = best_times([lambda call=call, f=f: call(f, xs, n) for call, f in taking.values()])
            for (name, error), time_ in zip(worst.items(), seconds):
                ratio = "" if time_ is seconds[0] else f" ({time_ / seconds[0]:.2g}x)"
                lines.append([label, n, name, f"{error:.1e}", f"{time_ * 1e3:.2f} ms{ratio}"])
    return lines


def report():
    header = ["f", "order", "call", "largest absolute error", "time per call (of the loop's)"]
    return (
        "## Derivatives at 1,000 points: `orvane.precise.derivative` with an array x\n\n"
        "Three functions at 1,000 points each, exact derivatives from mpmath; the best of nine calls "
        "taken in turns, in brackets the ratio to the loop of scalar calls. "
        "`python bench/precise_derivative_points.py --update-docs` rewrites this section.\n\n"
        + markdown_table(header, measure())
    )


def main():
    command_line(__doc__, "derivative-points", report)


if __name__ == "__main__":
    main()
