"""orvane.precise.nsum against mpmath.nsum and scipy.integrate.nsum on thirty convergent and eight
divergent series from the literature (bench/precise_sums_problems.py), in one run.

Every contender is asked for a relative tolerance of 1e-14 and gets the terms in its own arithmetic
(math, mpmath at its default 15 digits, NumPy arrays). A divergent series counts as flagged when
orvane says converged=False, when mpmath.nsum raises or returns an infinity or NaN, or when
scipy.integrate.nsum returns a status other than 0. "Bounded" counts the convergent series whose
error estimate was at least the true error (mpmath.nsum gives none). Time is per call, the mean of
repeated calls; evaluations are orvane's and scipy's own counts.

    python bench/precise_sums.py [--update-docs]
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

from precise_report import command_line, correct_digits, markdown_table, per_call  # noqa: E402
from precise_sums_problems import DIVERGENT, SERIES  # noqa: E402

from orvane.precise import nsum  # noqa: E402

RTOL = 1e-14
TIME_PER_CASE = 0.05  # seconds of repeated calls per contender and series
MATH = SimpleNamespace(
    sin=math.sin, cos=math.cos, log=math.log, sqrt=math.sqrt,
    factorial=lambda k: math.factorial(int(k)), alt=lambda k: -1.0 if int(k) % 2 else 1.0,
)
MPMATH = SimpleNamespace(
    sin=mpmath.sin, cos=mpmath.cos, log=mpmath.log, sqrt=mpmath.sqrt,
    factorial=mpmath.factorial, alt=lambda k: -1 if int(k) % 2 else 1,
)
NUMPY = SimpleNamespace(
    sin=np.sin, cos=np.cos, log=np.log, sqrt=np.sqrt,
    factorial=lambda k: scipy.special.gamma(k + 1.0), alt=lambda k: np.where(np.asarray(k) % 2 == 1, -1.0, 1.0),
)


def ours(series):
    f = series.term(MATH)
    result = nsum(f, series.start, rtol=RTOL)
    return result.value, result.error, result.evaluations, not result.converged, lambda: nsum(f, series.start, rtol=RTOL)


def by_mpmath(series):
    f = series.term(MPMATH)
    try:
        value = float(mpmath.nsum(f, [series.start, mpmath.inf]))
    except (ArithmeticError, ValueError, mpmath.libmp.NoConvergence):
        return math.nan, None, None, True, None
    return value, None, None, not math.isfinite(value), lambda: mpmath.nsum(f, [series.start, mpmath.inf])


def by_scipy(series):
    f = series.term(NUMPY)
    tolerances = {"rtol": RTOL}

    def call():
        return scipy.integrate.nsum(f, series.start, np.inf, tolerances=tolerances)

    result = call()
    return float(result.sum), float(result.error), int(result.nfev), int(result.status) != 0, call


CONTENDERS = {"orvane": ours, "mpmath.nsum": by_mpmath, "scipy nsum": by_scipy}


def run():
    results = {name: {"convergent": [], "divergent": []} for name in CONTENDERS}
    for kind, problems in (("convergent", SERIES), ("divergent", DIVERGENT)):
        for series in problems:
            for name, contender in CONTENDERS.items():
                with warnings.catch_warnings(), np.errstate(all="ignore"):
                    warnings.simplefilter("ignore")
                    value, error, evaluations, flagged, call = contender(series)
                    seconds = per_call(TIME_PER_CASE, call) if call is not None and kind == "convergent" else math.nan
                digits = correct_digits(value, series.exact) if series.exact is not None else math.nan
                bounded = error is not None and series.exact is not None and abs(value - series.exact) <= error
                results[name][kind].append(
                    {"value": value, "error": error, "evaluations": evaluations, "flagged": flagged,
                     "seconds": seconds, "digits": digits, "bounded": bounded}
                )
    return results


def report(results):
    names = list(CONTENDERS)
    rows = []
    for i, series in enumerate(SERIES):
        cells = [series.name]
        for name in names:
            r = results[name]["convergent"][i]
            evaluations = "" if r["evaluations"] is None else f", {r['evaluations']}"
            cells.append(f"{r['digits']:.1f}{evaluations}")
        rows.append(cells)
    for i, series in enumerate(DIVERGENT):
        rows.append([f"{series.name} (diverges)"] + ["flagged" if results[n]["divergent"][i]["flagged"] else "**missed**" for n in names])
    table = markdown_table(["series"] + [f"{n}: digits, evaluations" for n in names], rows)

    reference = statistics.median(r["seconds"] for r in results["mpmath.nsum"]["convergent"])
    summary = []
    for name in names:
        found = results[name]["convergent"]
        thirteen = sum(r["digits"] >= 13 for r in found)
        bounded = sum(r["bounded"] for r in found)
        flagged = sum(r["flagged"] for r in results[name]["divergent"])
        seconds = statistics.median(r["seconds"] for r in found)
        evaluations = [r["evaluations"] for r in found if r["evaluations"] is not None]
        summary.append([
            name, f"{thirteen}/{len(found)}", f"{flagged}/{len(DIVERGENT)}",
            f"{bounded}/{len(found)}" if name != "mpmath.nsum" else "-",
            f"{seconds * 1e3:.3g} ms", f"{seconds / reference:.3g}",
            f"{statistics.median(evaluations):.0f}" if evaluations else "-",
        ])
    summary_table = markdown_table(
        ["contender", ">= 13 digits", "divergent flagged", "error bounds truth", "median time", "time / mpmath's",
         "median evaluations"],
        summary,
    )
    return (
        "### Infinite series: nsum against mpmath.nsum and scipy.integrate.nsum\n\n"
        f"Thirty convergent series and eight divergent ones from the literature, rtol = {RTOL:g}.\n\n"
        + summary_table + "\n\n" + table + "\n"
    )


def main():
    command_line(__doc__, "sums", lambda: report(run()))


if __name__ == "__main__":
    main()
