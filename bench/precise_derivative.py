"""orvane.precise.derivative against numdifftools, scipy and the fixed derivative, in one run.

Every problem of bench/precise_derivative_problems.py at orders 1 to 4: correct digits against
mpmath, evaluations of f, time per call, and whether the reported error bounded the true error.
orvane gets `math` functions, the peers the same functions over NumPy arrays (what they
evaluate); each call is one-shot, as a user writes it (numdifftools.Derivative(f, n=n)(x)
includes building the object). scipy.differentiate.derivative has order 1 only; the fixed
orvane.derivative reports no error.

    python bench/precise_derivative.py [--update-docs] [--verbose]
"""

import argparse
import math
import statistics
import sys
import time
import warnings
from pathlib import Path

import numdifftools
import numpy
from scipy import differentiate

sys.path.insert(0, str(Path(__file__).resolve().parent))

import orvane  # noqa: E402
import orvane.precise  # noqa: E402
from precise_derivative_problems import ORDERS, PROBLEMS, exact, function  # noqa: E402
from precise_report import correct_digits, markdown_table, update_docs  # noqa: E402


class Counted:
    """f, counting the points it is evaluated at (the elements of an array argument)."""

    def __init__(self, f):
        self.f = f
        self.points = 0

    def __call__(self, x):
        self.points += numpy.size(x)
        return self.f(x)


def ours(f, x, n):
    e = orvane.precise.derivative(f, x, n)
    return e.value, e.error


def numdifftools_derivative(f, x, n):
    result = numdifftools.Derivative(f, n=n, full_output=True)(x)
    return float(result.estimate), float(result.error_estimate)


def scipy_derivative(f, x, n):
    with numpy.errstate(all="ignore"):
        result = differentiate.derivative(f, x)
    return float(result.df), float(result.error)


def fixed_derivative(f, x, n):
    try:
        return orvane.derivative(f, x, n), math.nan
    except ValueError:  # its fixed points leave f's domain
        return math.nan, math.nan


# name: (call, which module's f it takes, orders it handles)
CONTENDERS = {
    "orvane.precise.derivative": (ours, "math", ORDERS),
    "numdifftools.Derivative": (numdifftools_derivative, "numpy", ORDERS),
    "scipy.differentiate.derivative": (scipy_derivative, "numpy", (1,)),
    "orvane.derivative (fixed)": (fixed_derivative, "math", ORDERS),
}


def seconds_per_call(call, f, x, n, budget=0.02):
    """The best of three timings, each of as many calls as fill about `budget` seconds."""
    start = time.perf_counter()
    call(f, x, n)
    once = max(time.perf_counter() - start, 1e-7)
    repeat = max(1, int(budget / once))
    best = math.inf
    for _ in range(3):
        start = time.perf_counter()
        for _ in range(repeat):
            call(f, x, n)
        best = min(best, (time.perf_counter() - start) / repeat)
    return best


def measure(verbose):
    """rows[name][n] = list of (digits, evaluations, seconds, bounded) over the problems."""
    rows = {name: {n: [] for n in orders} for name, (_, _, orders) in CONTENDERS.items()}
    for problem in PROBLEMS:
        name_of_f, source, x = problem[:3]
        for n in ORDERS:
            truth = exact(problem, n)
            for name, (call, module, orders) in CONTENDERS.items():
                if n not in orders:
                    continue
                f = function(problem, module)
                counted = Counted(f)
                with numpy.errstate(all="ignore"), warnings.catch_warnings():
                    warnings.simplefilter("ignore")
                    value, error = call(counted, x, n)
                    seconds = seconds_per_call(call, f, x, n)
                digits = correct_digits(value, truth)
                # The fixed derivative reports no error; a peer's NaN error bounds nothing.
                bounded = None if call is fixed_derivative else abs(value - truth) <= error
                rows[name][n].append((digits, counted.points, seconds, bounded))
                if verbose:
                    print(f"{name_of_f:40} x={x:<8g} n={n} {name:32} {digits:5.1f} digits "
                          f"{counted.points:4d} evals {seconds * 1e6:8.1f} us bounded={bounded}")
    return rows


def table(rows):
    header = ["order", "routine", "median digits", "median evaluations", "median time per call",
              "error bounded the true error"]
    lines = []
    baseline = {n: statistics.median(r[2] for r in rows["orvane.precise.derivative"][n]) for n in ORDERS}
    for n in ORDERS:
        for name, by_order in rows.items():
            if n not in by_order:
                continue
            found = by_order[n]
            digits = statistics.median(r[0] for r in found)
            evaluations = statistics.median(r[1] for r in found)
            seconds = statistics.median(r[2] for r in found)
            times = seconds / baseline[n]
            ratio = "" if name == "orvane.precise.derivative" else f" ({times:.0f}x)" if times >= 10 else f" ({times:.2g}x)"
            bounded = [r[3] for r in found if r[3] is not None]
            bound = f"{sum(bounded)} of {len(bounded)}" if bounded else "(no error reported)"
            lines.append([n, name, f"{digits:.1f}", f"{evaluations:g}", f"{seconds * 1e6:.1f} us{ratio}", bound])
    return markdown_table(header, lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--update-docs", action="store_true", help="write the table into docs/benchmarks.md")
    parser.add_argument("--verbose", action="store_true", help="print every problem")
    arguments = parser.parse_args()
    markdown = table(measure(arguments.verbose))
    text = (
        "## Derivatives: `orvane.precise.derivative` against numdifftools, scipy and the fixed derivative\n\n"
        f"{len(PROBLEMS)} derivatives from the numerical-differentiation literature "
        "(`bench/precise_derivative_problems.py` names the source of each), at orders 1 to 4, "
        "exact values from mpmath at 60 digits; one-shot calls, times in the same run "
        "(in brackets: how many times orvane.precise.derivative's). "
        "`python bench/precise_derivative.py --update-docs` rewrites this section.\n\n" + markdown
    )
    print(text)
    if arguments.update_docs:
        update_docs("derivative", text)


if __name__ == "__main__":
    main()
