"""orvane.precise.derivative against numdifftools, scipy and the fixed derivative, in one run.

Every problem of bench/precise_derivative_problems.py at orders 1 to 4: correct digits against
mpmath, evaluations of f, time per call, and whether the reported error bounded the true error.
orvane gets `math` functions, the peers the same functions over NumPy arrays (what they
evaluate); each call is one-shot, as a user writes it (numdifftools.Derivative(f, n=n)(x)
includes building the object). scipy.differentiate.derivative has order 1 only; the fixed
orvane.derivative reports no error.

Three further sets: high orders (6 to 19) of functions that take complex arguments, where
analytic=True meets numdifftools' Cauchy-integral (FFT) and complex-step methods; derivatives
whose exact value is 0, where what counts is converging without a warning; and one-sided 7th
derivatives against numdifftools' forward and backward rules.

    python bench/precise_derivative.py [--update-docs] [--verbose]
"""

import math
import statistics
import sys
import time
import warnings
from pathlib import Path

import numdifftools
import numdifftools.fornberg
import numpy
from scipy import differentiate

sys.path.insert(0, str(Path(__file__).resolve().parent))

import orvane  # noqa: E402
import orvane.precise  # noqa: E402
from precise_derivative_problems import (  # noqa: E402
    ANALYTIC, ANALYTIC_ORDERS, ANALYTIC_POINTS, MODULES, ONE_SIDED, ONE_SIDED_ORDER, ONE_SIDED_POINT, ORDERS, PROBLEMS,
    ZEROS, exact, exact_at, function,
)
from precise_report import command_line, correct_digits, markdown_table  # noqa: E402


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


def analytic(f, x, n):
    e = orvane.precise.derivative(f, x, n, analytic=True)
    return e.value, e.error


def fornberg(f, x, n):
    values, info = numdifftools.fornberg.derivative(f, x, n=n, full_output=True)
    return float(values[n].real), float(info.error_estimate[n])


def numdifftools_by(method):
    def call(f, x, n):
        result = numdifftools.Derivative(f, n=n, method=method, full_output=True)(x)
        return float(numpy.real(result.estimate)), float(result.error_estimate)

    return call


def one_sided(direction):
    def call(f, x, n):
        e = orvane.precise.derivative(f, x, n, direction=direction)
        return e.value, e.error

    return call


def run(call, f, x, n, truth):
    """(digits, evaluations, seconds, bounded, warned) of one call."""
    counted = Counted(f)
    with numpy.errstate(all="ignore"), warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        value, error = call(counted, x, n)
        seconds = seconds_per_call(call, f, x, n, budget=0.01)
    warned = any(issubclass(w.category, orvane.precise.AccuracyWarning) for w in caught)
    return correct_digits(value, truth), counted.points, seconds, abs(value - truth) <= error, warned


def set_table(rows, enough):
    """rows[name] = results of run(); the first name is the baseline of the times."""
    header = ["routine", "median digits", f"cases with {enough}+ digits", "median evaluations",
              "median time per call", "error bounded the true error", "AccuracyWarning"]
    baseline = statistics.median(r[2] for r in next(iter(rows.values())))
    lines = []
    for name, found in rows.items():
        seconds = statistics.median(r[2] for r in found)
        times = seconds / baseline
        ratio = "" if not lines else f" ({times:.0f}x)" if times >= 10 else f" ({times:.2g}x)"
        lines.append([name, f"{statistics.median(r[0] for r in found):.1f}",
                      f"{sum(r[0] >= enough for r in found)} of {len(found)}",
                      f"{statistics.median(r[1] for r in found):g}", f"{seconds * 1e6:.1f} us{ratio}",
                      f"{sum(r[3] for r in found)} of {len(found)}", f"{sum(r[4] for r in found)}"])
    return markdown_table(header, lines)


ANALYTIC_CONTENDERS = {
    "orvane.precise.derivative(analytic=True)": (analytic, "cmath"),
    "orvane.precise.derivative": (ours, "math"),
    "numdifftools.fornberg.derivative": (fornberg, "numpy"),
    "numdifftools.Derivative(method='complex')": (numdifftools_by("complex"), "numpy"),
    "numdifftools.Derivative": (numdifftools_derivative, "numpy"),
}
ZERO_CONTENDERS = {
    "orvane.precise.derivative": (ours, "math"),
    "orvane.precise.derivative(analytic=True)": (analytic, "cmath"),
    "numdifftools.Derivative": (numdifftools_derivative, "numpy"),
    "scipy.differentiate.derivative": (scipy_derivative, "numpy"),
}
# Each side under one name: the table sums both.
ONE_SIDED_CONTENDERS = {
    "orvane.precise.derivative(direction=left/right)": {"left": (one_sided("left"), "math"),
                                                        "right": (one_sided("right"), "math")},
    "numdifftools.Derivative(method=backward/forward)": {"left": (numdifftools_by("backward"), "numpy"),
                                                         "right": (numdifftools_by("forward"), "numpy")},
}


def extra_cases():
    """{set: [(label, build, x, n, {routine: (call, module)})]}."""
    return {
        "analytic": [(name, build, x, n, ANALYTIC_CONTENDERS) for name, build in ANALYTIC
                     for x in ANALYTIC_POINTS for n in ANALYTIC_ORDERS],
        "zeros": [(name, build, x, n, {k: v for k, v in ZERO_CONTENDERS.items() if n == 1 or "scipy" not in k})
                  for name, x, n, build in ZEROS],
        "one-sided": [(f"{name} {side}", build, ONE_SIDED_POINT, ONE_SIDED_ORDER,
                       {routine: sides[side] for routine, sides in ONE_SIDED_CONTENDERS.items()})
                      for name, build in ONE_SIDED for side in ("left", "right")],
    }


def measure_extra(verbose):
    """{set: rows}, rows[routine] = results of run() over the set's cases."""
    sets = {}
    for set_name, cases in extra_cases().items():
        rows = sets.setdefault(set_name, {})
        for name, build, x, n, contenders in cases:
            truth = exact_at(build, x, n)
            for routine, (call, module) in contenders.items():
                result = run(call, build(MODULES[module]), x, n, truth)
                rows.setdefault(routine, []).append(result)
                if verbose:
                    print(f"{set_name:9} {name:16} x={x:<6g} n={n:<2} {routine:48} {result[0]:5.1f} digits "
                          f"{result[1]:5d} evals bounded={result[3]} warned={result[4]}")
    return {name: (rows, EXTRA_DIGITS[name]) for name, rows in sets.items()}


EXTRA_DIGITS = {"analytic": 12, "zeros": 12, "one-sided": 4.5}
EXTRA_TITLES = {
    "analytic": "### High orders of analytic functions\n\nexp, sin, cosh, expm1, 2^x and 1/(1 + x^2) at "
    "0.1, 0.5 and 0.98, orders 6, 10, 14 and 19 (72 cases); f takes complex arguments "
    "(cmath for orvane, NumPy for the peers). Digits against mpmath, relative.",
    "zeros": "### Derivatives that are exactly 0\n\nThe first derivatives of sin at pi/2, cos, 2x^3 and "
    "exp(-x^2) at 0, the second of sin and the third of cos at 0; digits are absolute; scipy at "
    "order 1 only.",
    "one-sided": "### One-sided derivatives of order 7\n\nexp, sin, cosh and 2^x at 0.5, from the left and "
    "from the right (8 cases).",
}


def report(verbose):
    markdown = table(measure(verbose))
    for set_name, (rows, enough) in measure_extra(verbose).items():
        markdown += "\n\n" + EXTRA_TITLES[set_name] + "\n\n" + set_table(rows, enough)
    return (
        "## Derivatives: `orvane.precise.derivative` against numdifftools, scipy and the fixed derivative\n\n"
        f"{len(PROBLEMS)} derivatives from the numerical-differentiation literature "
        "(`bench/precise_derivative_problems.py` names the source of each), at orders 1 to 4, "
        "exact values from mpmath at 60 digits; one-shot calls, times in the same run "
        "(in brackets: how many times orvane.precise.derivative's). "
        "`python bench/precise_derivative.py --update-docs` rewrites this section.\n\n" + markdown
    )


if __name__ == "__main__":
    command_line(__doc__, "derivative", report, verbose=True)
