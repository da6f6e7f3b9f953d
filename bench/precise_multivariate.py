"""orvane.precise.gradient, jacobian and hessian against numdifftools and scipy.differentiate.

The test functions of Moré, Garbow and Hillstrom (1981) in bench/precise_multivariate_problems.py,
at 2 to 16 variables: correct digits against mpmath (per problem, the worst entry's error relative
to the largest exact entry), evaluations of f (points, for arrays of points), time per one-shot
call, and how often the reported error bounded the true error (of all entries, and of every entry
of a problem). orvane gets the functions written with `math`, the peers the same functions over
NumPy arrays; scipy's are vectorized, as it requires.

    python bench/precise_multivariate.py [--update-docs] [--verbose]
"""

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

import orvane.precise  # noqa: E402
from precise_multivariate_problems import exact, objective, problems, residuals  # noqa: E402
from precise_report import command_line, markdown_table  # noqa: E402

ROUTINES = ("gradient", "jacobian", "hessian")
OURS = "orvane.precise"


class Counted:
    """f, counting the points it is evaluated at (columns of an (n, k...) array)."""

    def __init__(self, f, n):
        self.f, self.n, self.points = f, n, 0

    def __call__(self, x):
        self.points += max(1, numpy.size(x) // self.n)
        return self.f(x)


def as_array(f):
    return lambda x: numpy.asarray(f(x), dtype=float)


def ours(routine, f, x):
    e = getattr(orvane.precise, routine)(f, x)
    return e.value, e.error


def numdifftools_call(routine, f, x):
    kind = {"gradient": numdifftools.Gradient, "jacobian": numdifftools.Jacobian, "hessian": numdifftools.Hessian}
    result = kind[routine](f, full_output=True)(numpy.asarray(x))
    return numpy.asarray(result.estimate, dtype=float), numpy.asarray(result.error_estimate, dtype=float)


def scipy_call(routine, f, x):
    with numpy.errstate(all="ignore"):
        if routine == "hessian":
            result = differentiate.hessian(f, numpy.asarray(x))
            return result.ddf, result.error
        result = differentiate.jacobian(f, numpy.asarray(x))
        return result.df, result.error


# name: (call, module of f, whether f's values are made an array)
CONTENDERS = {
    OURS: (ours, "math", False),
    "numdifftools": (numdifftools_call, "numpy", True),
    "scipy.differentiate": (scipy_call, "numpy", True),
}


def function(routine, build, n, module, array):
    f = residuals(build, n, module) if routine == "jacobian" else objective(build, n, module)
    return as_array(f) if array else f


def seconds_per_call(call, budget=0.02):
    """The best of three timings, each of as many calls as fill about `budget` seconds."""
    start = time.perf_counter()
    call()
    once = max(time.perf_counter() - start, 1e-7)
    repeat = max(1, int(budget / once))
    best = math.inf
    for _ in range(3):
        start = time.perf_counter()
        for _ in range(repeat):
            call()
        best = min(best, (time.perf_counter() - start) / repeat)
    return best


def digits(value, truth):
    """-log10 of the worst entry's error relative to the largest exact entry, from 0 to 17."""
    value = numpy.asarray(value, dtype=float).reshape(truth.shape)
    worst = numpy.max(numpy.abs(value - truth)) / max(numpy.max(numpy.abs(truth)), 1e-300)
    if not numpy.isfinite(worst):
        return 0.0
    return 17.0 if worst == 0 else float(min(17.0, max(0.0, -math.log10(worst))))


def measure(verbose):
    """rows[routine][name] = list of (digits, evaluations, seconds, entries bounded, entries)."""
    rows = {routine: {name: [] for name in CONTENDERS} for routine in ROUTINES}
    for label, n, x, build in problems():
        for routine in ROUTINES:
            truth = exact(build, n, x, routine)
            for name, (call, module, array) in CONTENDERS.items():
                f = function(routine, build, n, module, array)
                counted = Counted(f, n)
                with numpy.errstate(all="ignore"), warnings.catch_warnings():
                    warnings.simplefilter("ignore")
                    value, error = call(routine, counted, x)
                    seconds = seconds_per_call(lambda: call(routine, f, x))
                value = numpy.asarray(value, dtype=float).reshape(-1)
                error = numpy.asarray(error, dtype=float).reshape(-1)
                bounded = int(numpy.sum(numpy.abs(value - truth.reshape(-1)) <= error))
                found = (digits(value, truth), counted.points, seconds, bounded, truth.size)
                rows[routine][name].append(found)
                if verbose:
                    print(f"{routine:8} {label:36} {name:20} {found[0]:5.1f} digits {found[1]:6d} evals "
                          f"{seconds * 1e3:8.2f} ms bounded {bounded}/{truth.size}")
    return rows


def table(rows):
    header = ["routine", "contender", "median digits", "median evaluations", "median time per call",
              "error bounded the truth: entries", "problems (every entry)"]
    lines = []
    for routine, by_name in rows.items():
        baseline = by_name[OURS]
        for name, found in by_name.items():
            seconds = statistics.median(r[2] for r in found)
            times = statistics.median(r[2] / b[2] for r, b in zip(found, baseline))
            ratio = "" if name == OURS else f" ({times:.0f}x)" if times >= 10 else f" ({times:.2g}x)"
            entries = sum(r[3] for r in found) / sum(r[4] for r in found)
            whole = sum(r[3] == r[4] for r in found) / len(found)
            lines.append([routine, name, f"{statistics.median(r[0] for r in found):.1f}",
                          f"{statistics.median(r[1] for r in found):g}", f"{seconds * 1e3:.2f} ms{ratio}",
                          f"{entries:.0%}", f"{whole:.0%}"])
    return markdown_table(header, lines)


def report(verbose):
    return (
        "## Gradients, Jacobians and Hessians: `orvane.precise` against numdifftools and scipy.differentiate\n\n"
        f"{len(problems())} problems from Moré, Garbow and Hillstrom (1981) at 2 to 16 variables "
        "(`bench/precise_multivariate_problems.py`), exact derivatives from mpmath at 50 digits; "
        "digits per problem are those of its worst entry relative to its largest; one-shot calls with "
        "default options, times in the same run (in brackets: the median over problems of the ratio "
        "to orvane.precise's time). `python bench/precise_multivariate.py --update-docs` rewrites "
        "this section.\n\n" + table(measure(verbose))
    )


def main():
    command_line(__doc__, "multivariate", report, verbose=True)


if __name__ == "__main__":
    main()
