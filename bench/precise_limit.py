"""orvane.precise.limit against mpmath.limit and numdifftools.Limit on fifty limits from calculus
texts (bench/precise_limit_problems.py), in one run.

Right means: a finite limit within 1e-6 relative (absolute where the limit is 0), an infinite one
as that infinity, and a limit that does not exist reported as such (orvane: ``exists`` false; the
peers have no such answer, so a NaN from them is counted as one). mpmath.limit approaches a point
from above unless the problem asks for the left-hand limit; numdifftools.Limit likewise
(``method="above"`` or ``"below"``) and takes no infinite point, so it runs the 34 problems at
finite points. Each gets the function in its own arithmetic: ``math`` for orvane, mpmath at its
default 15 digits, NumPy arrays for numdifftools. Time is per call, the mean of repeated calls.

    python bench/precise_limit.py [--update-docs]
"""

import math
import statistics
import sys
import warnings
from pathlib import Path

import mpmath
import numpy as np
from numdifftools.limits import Limit

sys.path.insert(0, str(Path(__file__).resolve().parent))

from precise_limit_problems import PROBLEMS, namespace  # noqa: E402
from precise_report import command_line, correct_digits, markdown_table, per_call  # noqa: E402

from orvane.precise import limit  # noqa: E402

MATH = namespace(math)
MPMATH = namespace(mpmath)
NUMPY = namespace(np, atan="arctan", where=np.where)
TIME_PER_CASE = 0.05  # seconds of repeated calls per contender and problem


def real(value):
    """A contender's answer as a float; NaN for an answer that is not a real number."""
    try:
        return float(value)
    except (TypeError, ValueError, OverflowError):
        return math.nan


def is_right(problem, value, exists):
    if problem.exact is None:
        return not exists
    if not exists:
        return False
    if math.isinf(problem.exact):
        return value == problem.exact
    return math.isfinite(value) and abs(value - problem.exact) <= 1e-6 * max(abs(problem.exact), 1.0 if problem.exact == 0 else 0.0)


def ours(problem):
    f = problem.build(MATH)
    result = limit(f, problem.x, problem.direction)
    return result.value, result.exists, result.error, result.evaluations, lambda: limit(f, problem.x, problem.direction)


def by_mpmath(problem):
    f = problem.build(MPMATH)
    x = mpmath.mpf(problem.x)
    direction = -1 if problem.direction == "left" else 1
    value = real(mpmath.limit(f, x, direction=direction))
    return value, not math.isnan(value), None, None, lambda: mpmath.limit(f, x, direction=direction)


def by_numdifftools(problem):
    if math.isinf(problem.x):
        return None
    f = problem.build(NUMPY)
    method = "below" if problem.direction == "left" else "above"
    estimator = Limit(f, method=method, full_output=True)
    found = estimator(problem.x)
    value = real(np.real_if_close(found.estimate).ravel()[0])
    return value, not math.isnan(value), float(found.error_estimate), None, lambda: estimator(problem.x)


CONTENDERS = {"orvane": ours, "mpmath": by_mpmath, "numdifftools": by_numdifftools}


def shown(problem, value, exists):
    if not exists:
        return "none"
    if math.isinf(value):
        return "+inf" if value > 0 else "-inf"
    if problem.exact is None or math.isinf(problem.exact):
        return f"{value:.3g}"
    return f"{correct_digits(value, problem.exact):.1f} d"


def run():
    results = {name: [] for name in CONTENDERS}
    for problem in PROBLEMS:
        for name, contender in CONTENDERS.items():
            with warnings.catch_warnings(), np.errstate(all="ignore"):
                warnings.simplefilter("ignore")
                try:
                    outcome = contender(problem)
                except (ArithmeticError, ValueError, mpmath.libmp.NoConvergence) as error:
                    outcome = (math.nan, False, None, None, None, error)
                if outcome is None:
                    results[name].append(None)
                    continue
                value, exists, error, evaluations, call, *failure = outcome
                seconds = per_call(TIME_PER_CASE, call) if call is not None else math.nan
            results[name].append(
                {"value": value, "exists": exists, "error": error, "evaluations": evaluations, "seconds": seconds,
                 "right": is_right(problem, value, exists), "raised": bool(failure)}
            )
    return results


def summary(results):
    lines = []
    at_points = [i for i, p in enumerate(PROBLEMS) if not math.isinf(p.x)]
    for name, found in results.items():
        ran = [i for i, r in enumerate(found) if r is not None]
        right = {kind: sum(found[i]["right"] for i in ran if PROBLEMS[i].kind == kind) for kind in ("finite", "infinite", "none")}
        point_right = sum(found[i]["right"] for i in at_points)
        seconds = [found[i]["seconds"] for i in ran if math.isfinite(found[i]["seconds"])]
        lines.append((name, len(ran), sum(right.values()), right, point_right, statistics.median(seconds), statistics.fmean(seconds)))
    return lines


def error_bounds(results, name):
    finite = [(p, r) for p, r in zip(PROBLEMS, results[name]) if r is not None and p.kind == "finite" and r["error"] is not None]
    bounded = sum(abs(r["value"] - p.exact) <= r["error"] for p, r in finite if math.isfinite(r["value"]))
    return bounded, len(finite)


def report(results):
    header = ["limit", "source", "orvane", "evaluations", "error bounds it", "mpmath", "numdifftools",
              "orvane time", "mpmath time", "numdifftools time"]
    rows = []
    for i, problem in enumerate(PROBLEMS):
        cells = []
        for name in CONTENDERS:
            r = results[name][i]
            cells.append("n/a" if r is None else ("ok " if r["right"] else "MISS ") + shown(problem, r["value"], r["exists"]))
        o = results["orvane"][i]
        bound = ""
        if problem.kind == "finite":
            bound = "yes" if abs(o["value"] - problem.exact) <= o["error"] else "no"
        times = [("n/a" if results[n][i] is None else f"{results[n][i]['seconds'] * 1e6:.0f} us") for n in CONTENDERS]
        rows.append([problem.name, problem.source.split(",")[0], cells[0], o["evaluations"], bound, cells[1], cells[2], *times])
    lines = summary(results)
    medians = {name: median for name, _, _, _, _, median, _ in lines}
    counts = markdown_table(
        ["contender", "problems run", "right", "finite (30)", "infinite (10)", "no limit (10)",
         "right at the 34 finite points", "median time per call", "median ratio to orvane"],
        [[name, ran, total, right["finite"], right["infinite"], right["none"], point, f"{median * 1e6:.0f} us",
          f"{median / medians['orvane']:.1f}"]
         for name, ran, total, right, point, median, _ in lines],
    )
    bounded, finite = error_bounds(results, "orvane")
    nd_bounded, nd_finite = error_bounds(results, "numdifftools")
    text = "\n\n".join([
        "## Limits: orvane.precise.limit against mpmath.limit and numdifftools.Limit",
        "`python bench/precise_limit.py` on the fifty limits of `bench/precise_limit_problems.py` "
        "(30 finite, 10 infinite, 10 that do not exist; 16 at +-inf), each contender in its own "
        "arithmetic. Right: finite within 1e-6 relative (absolute at 0), infinite as that infinity, "
        "no limit as `exists` false (a NaN from a peer).",
        counts,
        f"orvane's error bounds the true error on {bounded} of the {finite} finite limits; "
        f"numdifftools' on {nd_bounded} of the {nd_finite} it ran. mpmath reports no error.",
        markdown_table(header, rows),
    ])
    return text


def main():
    command_line(__doc__, "limit", lambda: report(run()))


if __name__ == "__main__":
    main()
