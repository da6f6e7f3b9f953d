"""orvane.precise.integral with weight= and period= against scipy.integrate.quad (its weights, or
plain where f oscillates itself) and mpmath (quadosc on infinite ranges, quad on finite ones) on
oscillatory integrals and principal values with closed forms (bench/precise_oscillatory_problems.py),
in one run.

Every contender is asked for a relative tolerance of 1e-12 where it takes one (scipy's Fourier
integrals over infinite ranges take an absolute one, 1e-15; mpmath works at its default 15 digits).
scipy's Fourier rule evaluates f at the ends of the range: where f raises there (log 0), it gets 0
in its place; orvane and mpmath never evaluate f there. "Bounded" counts the problems whose error estimate was at least the true error
(mpmath gives none). mpmath has no principal value: those rows show "-". Time is per call, the mean
of repeated calls; evaluations are orvane's and scipy's own counts. The last table is the plain,
unhinted integral of sin(x)/x over [0, inf).

    python bench/precise_oscillatory.py [--update-docs]
"""

import math
import statistics
import sys
import warnings
from pathlib import Path
from types import SimpleNamespace

import mpmath
import numpy as np
import scipy.integrate
import scipy.special

sys.path.insert(0, str(Path(__file__).resolve().parent))

from precise_oscillatory_problems import PROBLEMS  # noqa: E402
from precise_report import command_line, correct_digits, markdown_table, per_call  # noqa: E402

from orvane.precise import integral  # noqa: E402

RTOL = 1e-12
TIME_PER_CASE = 0.02
MATH = SimpleNamespace(sin=math.sin, cos=math.cos, exp=math.exp, log=math.log, sqrt=math.sqrt, j0=scipy.special.j0, j1=scipy.special.j1)
MPMATH = SimpleNamespace(
    sin=mpmath.sin, cos=mpmath.cos, exp=mpmath.exp, log=mpmath.log, sqrt=mpmath.sqrt,
    j0=lambda x: mpmath.besselj(0, x), j1=lambda x: mpmath.besselj(1, x),
)


def ours(problem):
    f = problem.f(MATH)
    hint = {"period": problem.parameter} if problem.kind == "period" else {"weight": (problem.kind, problem.parameter)}

    def call():
        return integral(f, problem.a, problem.b, rtol=RTOL, **hint)

    result = call()
    return result.value, result.error, result.evaluations, call


def by_scipy(problem):
    f = problem.f(MATH)

    def guarded(x):
        # Its Fourier rule evaluates f at the ends, where log x and x^-1/2 raise: 0 in their place.
        try:
            return f(x)
        except (ArithmeticError, ValueError):
            return 0.0
    if problem.kind == "period":
        options = {}
    else:
        options = {"weight": problem.kind, "wvar": problem.parameter}
    # Its Fourier integrals over infinite ranges take an absolute tolerance only.
    epsabs = 1e-15 if problem.kind in ("cos", "sin") and math.isinf(problem.b) else 0.0

    def call():
        return scipy.integrate.quad(
            guarded, problem.a, problem.b, epsrel=RTOL, epsabs=epsabs, full_output=1, **options
        )

    value, error, info, *_ = call()
    return value, error, info.get("neval"), call


def by_mpmath(problem):
    if problem.kind == "cauchy":
        return None
    f = problem.f(MPMATH)
    if problem.kind == "period":
        def call():
            return mpmath.quadosc(f, [problem.a, mpmath.inf], period=problem.parameter)
    else:
        weight = mpmath.cos if problem.kind == "cos" else mpmath.sin
        omega = problem.parameter

        def g(x):
            return f(x) * weight(omega * x)

        if math.isinf(problem.b):
            def call():
                return mpmath.quadosc(g, [problem.a, mpmath.inf], omega=omega)
        else:
            def call():
                return mpmath.quad(g, [problem.a, problem.b])
    return float(call()), None, None, call


CONTENDERS = {"orvane": ours, "scipy quad": by_scipy, "mpmath": by_mpmath}


def run():
    results = {name: [] for name in CONTENDERS}
    for problem in PROBLEMS:
        for name, contender in CONTENDERS.items():
            with warnings.catch_warnings(), np.errstate(all="ignore"):
                warnings.simplefilter("ignore")
                outcome = contender(problem)
                if outcome is None:
                    results[name].append(None)
                    continue
                value, error, evaluations, call = outcome
                seconds = per_call(TIME_PER_CASE, call)
            results[name].append({
                "digits": correct_digits(value, problem.exact), "evaluations": evaluations, "seconds": seconds,
                "bounded": error is not None and abs(value - problem.exact) <= error,
            })
    return results


def unhinted():
    """The plain integral of sin(x)/x over [0, inf): right within its error, or flagged."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = integral(lambda x: math.sin(x) / x, 0.0, math.inf)
    truth = abs(result.value - math.pi / 2)
    verdict = "right within its error" if result.converged and truth <= result.error else (
        "flagged" if not result.converged else "**wrong, unflagged**")
    message = str(caught[0].message) if caught else ""
    return markdown_table(
        ["value", "error estimate", "true error", "evaluations", "converged", "verdict", "warning"],
        [[f"{result.value:.6g}", f"{result.error:.2g}", f"{truth:.2g}", result.evaluations, result.converged, verdict,
          message]],
    )


def report(results):
    names = list(CONTENDERS)
    rows = []
    for i, problem in enumerate(PROBLEMS):
        cells = [problem.name]
        for name in names:
            r = results[name][i]
            if r is None:
                cells.append("-")
                continue
            evaluations = "" if r["evaluations"] is None else f", {r['evaluations']}"
            cells.append(f"{r['digits']:.1f}{evaluations}, {r['seconds'] * 1e3:.2g} ms")
        rows.append(cells)
    table = markdown_table(["problem"] + [f"{n}: digits, evaluations, time" for n in names], rows)

    summary = []
    groups = {"weights": lambda p: p.kind != "period", "period": lambda p: p.kind == "period", "all": lambda p: True}
    for name in names:
        for group, member in groups.items():
            found = [r for r, p in zip(results[name], PROBLEMS) if member(p) and r is not None]
            if not found:
                continue
            reference = [r2 for r2, p in zip(results["scipy quad"], PROBLEMS) if member(p)]
            evaluations = [r["evaluations"] for r in found if r["evaluations"] is not None]
            summary.append([
                name, group, f"{sum(r['digits'] >= 12 for r in found)}/{len(found)}",
                f"{sum(r['bounded'] for r in found)}/{len(found)}" if name != "mpmath" else "-",
                f"{statistics.median(evaluations):.0f}" if evaluations else "-",
                f"{statistics.median(r['seconds'] for r in found) * 1e3:.3g} ms",
                f"{statistics.median(r['seconds'] for r in found) / statistics.median(r['seconds'] for r in reference):.3g}",
            ])
    summary_table = markdown_table(
        ["contender", "problems", ">= 12 digits", "error bounds truth", "median evaluations", "median time",
         "time / scipy's"],
        summary,
    )
    return (
        "### Oscillatory integrals and principal values: integral(weight=, period=) against scipy and mpmath\n\n"
        f"{len(PROBLEMS)} problems with closed forms, rtol = {RTOL:g}.\n\n"
        + summary_table + "\n\n" + table + "\n\nThe plain integral of sin(x)/x over [0, inf), no hint:\n\n"
        + unhinted() + "\n"
    )


def main():
    command_line(__doc__, "oscillatory", lambda: report(run()))


if __name__ == "__main__":
    main()
