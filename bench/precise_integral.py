"""orvane.precise.integral against scipy.integrate.quad, scipy.integrate.tanhsinh and mpmath.quad
on the published test integrals of bench/precise_integral_problems.py, in one run.

Every contender runs at its default tolerance and gets the raw integrand: no guard at a
singular end, infinite ranges as given, no breakpoints. orvane, scipy.integrate.quad and
mpmath.quad get the plain Python function (mpmath calls it with its own numbers, which
``math`` turns into floats); scipy.integrate.tanhsinh needs an array function and gets the
same function through ``numpy.vectorize``, as a user without a NumPy form of it would write.
Digits are correct digits against the exact value (17 for exact), evaluations are calls of
the function (points, for tanhsinh), time is per call, the mean of repeated calls. "Bound"
says whether the contender's reported error was at least its true error (mpmath reports
none). A raised error or a NaN counts as 0 digits.

A second table runs orvane and scipy.integrate.quad on the hard cases of the problem file:
jumps, a narrow peak on a background, and divergent integrals (right when they warn).

Two more figures: the cost per evaluation against CPython's own loop over the same points,
and, with a compiled ctypes sine, how much faster two threads integrate at once than one
thread doing both integrals.

    python bench/precise_integral.py [--update-docs]
"""

import ctypes
import ctypes.util
import math
import os
import statistics
import sys
import threading
import time
import warnings
from pathlib import Path

import mpmath
import numpy as np
from scipy import integrate

sys.path.insert(0, str(Path(__file__).resolve().parent))

from precise_integral_problems import hard_cases, problems  # noqa: E402
from precise_report import command_line, correct_digits, markdown_table, per_call  # noqa: E402

from orvane.precise import integral  # noqa: E402

TIME_PER_CASE = 0.05  # seconds of repeated calls per contender and problem


class Counted:
    """f, counting the points it is called at (array elements for a vectorized f)."""

    def __init__(self, f):
        self.f = f
        self.points = 0

    def __call__(self, x):
        self.points += getattr(x, "size", 1)
        return self.f(x)


def ours(f, a, b):
    result = integral(f, a, b)
    return result.value, result.error, lambda: integral(f, a, b)


def scipy_quad(f, a, b):
    value, error = integrate.quad(f, a, b)
    return value, error, lambda: integrate.quad(f, a, b)


def scipy_tanhsinh(f, a, b):
    vectorized = np.vectorize(f, otypes=[float])
    result = integrate.tanhsinh(vectorized, a, b)
    return float(result.integral), float(result.error), lambda: integrate.tanhsinh(vectorized, a, b)


def mpmath_quad(f, a, b):
    value = float(mpmath.quad(f, [a, b]))
    return value, None, lambda: mpmath.quad(f, [a, b])


CONTENDERS = {
    "orvane.precise.integral": ours,
    "scipy.integrate.quad": scipy_quad,
    "scipy.integrate.tanhsinh": scipy_tanhsinh,
    "mpmath.quad": mpmath_quad,
}


def run(problem_list):
    results = {name: [] for name in CONTENDERS}
    for _, _, f, a, b, exact in problem_list:
        for name, contender in CONTENDERS.items():
            counted = Counted(f)
            with warnings.catch_warnings(), np.errstate(all="ignore"):
                warnings.simplefilter("ignore")
                try:
                    value, error, _ = contender(counted, a, b)
                    evaluations = counted.points
                    # Timed on f itself: the counting wrapper would cost more than most integrands.
                    seconds = per_call(TIME_PER_CASE, contender(f, a, b)[2])
                except (ArithmeticError, ValueError) as failure:
                    value, error, evaluations, seconds = math.nan, None, counted.points, math.nan
                    del failure
            digits = correct_digits(value, exact)
            bound = None if error is None else bool(math.isfinite(value) and abs(value - exact) <= error)
            results[name].append({"digits": digits, "evaluations": evaluations, "seconds": seconds, "bound": bound})
    return results


def summary_rows(results, count):
    rows = []
    reference = statistics.median(r["seconds"] for r in results["scipy.integrate.quad"])
    for name, found in results.items():
        digits = [r["digits"] for r in found]
        bounds = [r["bound"] for r in found if r["bound"] is not None]
        seconds = [r["seconds"] if math.isfinite(r["seconds"]) else math.inf for r in found]
        median_seconds = statistics.median(seconds)
        rows.append([
            name,
            f"{sum(d >= 10 for d in digits)} of {count}",
            f"{statistics.median(digits):.1f}",
            f"{statistics.median(r['evaluations'] for r in found):.0f}",
            f"{sum(bounds)} of {len(bounds)}" if bounds else "n/a",
            f"{median_seconds * 1e6:.0f} us",
            f"{median_seconds / reference:.2f}",
        ])
    return rows


def behind_scipy(results):
    """Problems where orvane has more than half a digit fewer than scipy.integrate.quad (capped at 14)."""
    ours_digits = [r["digits"] for r in results["orvane.precise.integral"]]
    theirs = [r["digits"] for r in results["scipy.integrate.quad"]]
    return [i for i, (o, s) in enumerate(zip(ours_digits, theirs)) if min(s, 14.0) - o > 0.5]


def hard_case_rows():
    """orvane and scipy.integrate.quad on the hard cases: digits (b: the error bounded the truth,
    !: it did not) / evaluations, and the start of the warning each gave (a divergent integral
    counts as right when it warns)."""
    rows = []
    for name, f, a, b, exact in hard_cases():
        cells = [name.replace("|", "\\|")]
        for call in (lambda g: (lambda r: (r.value, r.error))(integral(g, a, b)), lambda g: integrate.quad(g, a, b)):
            counted = Counted(f)
            with warnings.catch_warnings(record=True) as caught, np.errstate(all="ignore"):
                warnings.simplefilter("always")
                try:
                    value, error = call(counted)
                except (ArithmeticError, ValueError):
                    value, error = math.nan, math.inf
            said = " ".join(str(caught[0].message).split(": ", 1)[-1].split())[:48] if caught else ""
            if math.isinf(exact):
                cells.append(f"{'warned' if caught else 'silent'} / {counted.points}")
            else:
                mark = "b" if abs(value - exact) <= error else "!"
                cells.append(f"{correct_digits(value, exact):.1f} {mark} / {counted.points}")
            cells.append(said)
        rows.append(cells)
    return rows


def per_evaluation_ratio():
    """orvane's time per evaluation over CPython's loop calling f at the very points it evaluates."""
    f = math.sin
    a, b, points = 0.0, 1000.0, list(range(1, 1000))
    seen = []
    integral(lambda x: seen.append(x) or f(x), a, b, points=points)
    ratios = []
    for _ in range(15):
        start = time.perf_counter()
        integral(f, a, b, points=points)
        middle = time.perf_counter()
        for x in seen:
            f(x)
        end = time.perf_counter()
        ratios.append((middle - start) / (end - middle))
    return len(seen), statistics.median(ratios)


def thread_speedup():
    """Time for one thread to do two integrals of a compiled sine over two threads doing one each."""
    sine = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)(("sin", ctypes.CDLL(ctypes.util.find_library("m"))))
    # Large enough (about 30 ms a call) that starting the threads does not weigh in.
    points = list(range(1, 15000))

    def work():
        integral(sine, 0.0, 15000.0, points=points)

    ratios = []
    for _ in range(9):
        start = time.perf_counter()
        work()
        work()
        middle = time.perf_counter()
        threads = [threading.Thread(target=work) for _ in range(2)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        end = time.perf_counter()
        ratios.append((middle - start) / (end - middle))
    return statistics.median(ratios)


def report(problem_list, results):
    count = len(problem_list)
    names = list(CONTENDERS)
    summary = markdown_table(
        ["contender", "10+ digits", "median digits", "median evaluations", "error bound held",
         "median time per problem", "time / scipy.integrate.quad"],
        summary_rows(results, count),
    )
    rows = []
    for i, (source, name, *_rest) in enumerate(problem_list):
        cells = [source, name.replace("|", "\\|")]  # a bar would end the cell
        for contender in names:
            r = results[contender][i]
            mark = "" if r["bound"] is None else (" b" if r["bound"] else " !")
            cells.append(f"{r['digits']:.1f}{mark} / {r['evaluations']}")
        cells += [f"{results[c][i]['seconds'] * 1e6:.0f}" for c in names]
        rows.append(cells)
    detail = markdown_table(
        ["set", "integral", *(f"{c}: digits / evaluations" for c in names), *(f"{c} us" for c in names)], rows
    )
    behind = behind_scipy(results)
    evaluations, per_evaluation = per_evaluation_ratio()
    speedup = thread_speedup()
    return "\n\n".join([
        "### orvane.precise.integral against scipy.integrate.quad, scipy.integrate.tanhsinh and mpmath.quad",
        f"`python bench/precise_integral.py` on the {count} published integrals of "
        "`bench/precise_integral_problems.py` (Kahaner's 21, four of Gander and Gautschi's, 14 of Bailey, "
        "Jeyabalan and Li's, Genz's six families, eight of Lyness and Kaganove's point singularities and "
        "peaks, and four pitfalls users of other integrators report), raw: singular integrands "
        "unguarded, infinite ranges as given, no breakpoints; every contender at its defaults. Digits "
        "against the exact value (17 when exact); time per call, which is mostly the integrand's own "
        "cost wherever the evaluation counts are alike.",
        summary,
        "Problems where orvane has more than half a digit fewer than scipy.integrate.quad (counting "
        f"scipy's digits up to 14): {len(behind)}"
        + (" (" + ", ".join(problem_list[i][1].replace("|", "\\|") for i in behind) + ")" if behind else "") + ".",
        f"Per evaluation, orvane costs {per_evaluation:.2f}x CPython's own loop calling `math.sin` at "
        f"the same {evaluations:,} points. With a compiled ctypes sine, two threads integrating at once "
        f"finish {speedup:.2f}x faster than one thread doing both (this machine: "
        f"{len(os.sched_getaffinity(0))} cores, load average {os.getloadavg()[0]:.1f} when measured: "
        "two threads can only gain where a second core is free).",
        "Per problem: digits (b: the reported error bounded the true error; !: it did not) / evaluations.",
        detail,
        "Hard cases (`hard_cases()` of the problem file): jumps that the walk must isolate, a narrow "
        "peak on a background, and divergent integrals, which count as right when they warn. Digits "
        "(b / !) / evaluations, and the warning's reason.",
        markdown_table(["integral", "orvane", "orvane's warning", "scipy.integrate.quad", "scipy's warning"],
                       hard_case_rows()),
    ])


def main():
    problem_list = problems()
    command_line(__doc__, "integral", lambda: report(problem_list, run(problem_list)))


if __name__ == "__main__":
    main()
