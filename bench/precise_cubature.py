"""orvane.precise.cubature against scipy.integrate.cubature, scipy.integrate.nquad and
scrambled Sobol' points of scipy.stats.qmc, on the problems of bench/cubature_problems.py,
in one run.

Every contender runs at its default tolerance. orvane and scipy.integrate.cubature get the
NumPy form of the integrand (vectorized=True for orvane; scipy's cubature only calls it so);
scipy's cubature uses its default Gauss-Kronrod product rule up to d = 3 and its Genz-Malik
rule beyond (the product rule needs 21^d points per region), and attempts only boxes. nquad
gets the integrand as a function of d floats written with ``math``, up to d = 3 (beyond, it
takes minutes a problem); for the time ratio against it, orvane gets the same scalar
function as ``lambda x: scalar(*x)``. Quasi-Monte Carlo: 16 independent scramblings of 2^12
Sobol' points each (65,536 evaluations), the mean of their means, with an error of three
standard errors; on finite boxes only.

Digits are correct digits against the exact value (capped at 15), evaluations are points at
which the integrand was evaluated, time is per call. "Bound" says whether the reported error
was at least the true error. A raised error or a NaN counts as 0 digits, and so does a contender stopped after
3,000,000 evaluations (with --quick, times are those of the counted call).

    python bench/precise_cubature.py [--update-docs] [--quick] [--results file.json]
"""

import argparse
import json
import math
import statistics
import sys
import time
import warnings
from pathlib import Path

import numpy as np
from scipy import integrate
from scipy.stats import qmc

sys.path.insert(0, str(Path(__file__).resolve().parent))

from cubature_problems import problems  # noqa: E402
from precise_report import correct_digits, markdown_table, per_call, update_docs  # noqa: E402

from orvane.precise import cubature  # noqa: E402

TIME_PER_CASE = 0.05  # seconds of repeated calls per contender and problem
DIGITS_CAP = 15.0
NQUAD_DIMENSIONS = (2, 3)
# Nested or product rules may need 10^8 evaluations and more on a kink or a jump in 3
# dimensions: a contender is stopped here (as failed, 0 digits, with the time it took so far,
# which favours it in the ratios). orvane's own default budget is 10^6.
CAP = 3_000_000
QMC_SCRAMBLINGS = 16
QMC_POINTS = 2**12


class Stopped(ArithmeticError):
    """A contender spent more than CAP evaluations."""


class Counted:
    """f, counting the points it is evaluated at: `axis` is where a batch holds its points;
    past `cap` evaluations it raises Stopped."""

    def __init__(self, f, axis=None, cap=math.inf):
        self.f = f
        self.axis = axis
        self.cap = cap
        self.points = 0

    def __call__(self, *x):
        self.points += 1 if self.axis is None or np.ndim(x[0]) == 1 else np.shape(x[0])[self.axis]
        if self.points > self.cap:
            raise Stopped
        return self.f(*x)


def ours(problem, f):
    def call():
        return cubature(f, problem["lower"], problem["upper"], vectorized=True)

    result = call()
    return result.value, result.error, call


def ours_scalar(problem, f):
    def g(x):
        return f(*x)

    def call():
        return cubature(g, problem["lower"], problem["upper"])

    result = call()
    return result.value, result.error, call


def scipy_cubature(problem, f):
    rule = "gk21" if problem["d"] <= 3 else "genz-malik"

    def g(x):
        return f(x.T)

    def call():
        return integrate.cubature(g, problem["lower"], problem["upper"], rule=rule)

    result = call()
    return float(result.estimate), float(result.error), call


def nquad(problem, f):
    d = problem["d"]
    # nquad integrates its first variable innermost, with limits depending on the later ones.
    ranges = []
    for k in range(d):
        i = d - 1 - k
        lo, hi = problem["lower"][i], problem["upper"][i]
        if callable(lo) or callable(hi):
            def limits(*outer, lo=lo, hi=hi):
                before = outer[::-1]
                return [lo(*before) if callable(lo) else lo, hi(*before) if callable(hi) else hi]

            ranges.append(limits)
        else:
            ranges.append([lo, hi])

    def g(*x):
        return f(*x[::-1])

    def call():
        return integrate.nquad(g, ranges)

    value, error = call()
    return value, error, call


def sobol(problem, f):
    d = problem["d"]
    lower, upper = np.array(problem["lower"]), np.array(problem["upper"])
    volume = float(np.prod(upper - lower))

    def call():
        means = []
        for seed in range(QMC_SCRAMBLINGS):
            points = qmc.Sobol(d, scramble=True, seed=seed).random(QMC_POINTS)
            means.append(float(np.mean(f((lower + (upper - lower) * points).T))))
        return volume * statistics.fmean(means), 3.0 * volume * statistics.stdev(means) / math.sqrt(len(means))

    value, error = call()
    return value, error, call


CONTENDERS = {
    "orvane.precise.cubature": (ours, "f", 1, lambda p: True),
    "scipy.integrate.cubature": (scipy_cubature, "f", 1, lambda p: p["box"]),
    "scipy.integrate.nquad": (nquad, "scalar", None, lambda p: p["d"] in NQUAD_DIMENSIONS),
    "scipy.stats.qmc Sobol'": (
        sobol, "f", 1, lambda p: p["box"] and all(math.isfinite(v) for v in p["lower"] + p["upper"])),
    "orvane, scalar f": (ours_scalar, "scalar", None, lambda p: p["d"] in NQUAD_DIMENSIONS),
}


def run(problem_list, timed, kept=None):
    """Each contender's measurements on each problem; those of contenders in `kept` (measured
    before) are taken from there."""
    kept = kept or {}
    results = {name: [] for name in CONTENDERS}
    for index, problem in enumerate(problem_list):
        for name, (contender, form, axis, attempts) in CONTENDERS.items():
            if name in kept:
                results[name].append(kept[name][index])
                continue
            if not attempts(problem):
                results[name].append(None)
                continue
            counted = Counted(problem[form], axis, CAP)
            with warnings.catch_warnings(), np.errstate(all="ignore"):
                warnings.simplefilter("ignore")
                start = time.perf_counter()
                try:
                    value, error, call = contender(problem, counted)
                    seconds = time.perf_counter() - start
                    if timed and seconds < TIME_PER_CASE:
                        # Timed on f itself: the counting wrapper would cost more than some integrands.
                        seconds = per_call(TIME_PER_CASE, contender(problem, problem[form])[2])
                    elif timed:
                        # One call is long enough to time, but without the counting wrapper.
                        start = time.perf_counter()
                        contender(problem, problem[form])
                        seconds = time.perf_counter() - start
                except (ArithmeticError, ValueError):
                    value, error, seconds = math.nan, None, time.perf_counter() - start
            digits = correct_digits(value, problem["exact"], cap=DIGITS_CAP)
            bound = None if error is None else bool(math.isfinite(value) and abs(value - problem["exact"]) <= error)
            print(f"{problem['name']:40s} {name:28s} {digits:5.1f} {counted.points:>10,} {seconds:8.3f} s",
                  file=sys.stderr, flush=True)
            results[name].append({"digits": digits, "evaluations": counted.points, "seconds": seconds, "bound": bound})
    return results


def goals(problem_list, results):
    """The issue's goals, each as (text, met)."""
    ours_r, theirs = results["orvane.precise.cubature"], results["scipy.integrate.cubature"]
    both = [i for i, r in enumerate(theirs) if r is not None]
    not_behind = [i for i in both if ours_r[i]["digits"] >= theirs[i]["digits"] - 0.5]
    eight = [i for i in both if ours_r[i]["digits"] >= 8 and theirs[i]["digits"] >= 8]
    ours_median = statistics.median(ours_r[i]["evaluations"] for i in eight) if eight else math.nan
    theirs_median = statistics.median(theirs[i]["evaluations"] for i in eight) if eight else math.nan
    low = [i for i, r in enumerate(results["scipy.integrate.nquad"]) if r is not None]

    def time_ratios(name):
        return [results[name][i]["seconds"] / results["scipy.integrate.nquad"][i]["seconds"] for i in low]

    ratios = time_ratios("orvane, scalar f")
    vectorized_ratios = time_ratios("orvane.precise.cubature")
    bounds = [r["bound"] for r in ours_r]
    regions = [i for i, p in enumerate(problem_list) if not p["box"]]
    ten = [i for i in regions if ours_r[i]["digits"] >= 10]
    behind = [problem_list[i]["name"] for i in both if i not in not_behind]
    high = [i for i, p in enumerate(problem_list) if p["d"] > 10]
    sobol_r = results["scipy.stats.qmc Sobol'"]
    high_bounds = sum(bool(ours_r[i]["bound"]) for i in high)
    return [
        (f"digits no lower than scipy.integrate.cubature's (within half a digit) on {len(not_behind)} of "
         f"{len(both)} problems both attempt ({100 * len(not_behind) / len(both):.0f}%, goal 90%)"
         + (f"; behind on: {', '.join(behind)}" if behind else ""), len(not_behind) >= 0.9 * len(both)),
        (f"median evaluations where both reach 8 digits ({len(eight)} problems): {ours_median:,.0f} against "
         f"{theirs_median:,.0f} ({ours_median / theirs_median:.2f}, goal at most 0.5)",
         ours_median <= 0.5 * theirs_median),
        (f"time against nquad for d = 2 and 3 ({len(ratios)} problems), orvane with a vectorized f (nquad "
         f"cannot take one): median {statistics.median(vectorized_ratios):.3f}, largest "
         f"{max(vectorized_ratios):.3f}, at most 0.1 on {sum(r <= 0.1 for r in vectorized_ratios)} (goal: every "
         f"one); with the same scalar f as nquad: median {statistics.median(ratios):.3f}, largest "
         f"{max(ratios):.3f}", all(r <= 0.1 for r in vectorized_ratios)),
        (f"reported error bounded the truth on {sum(bounds)} of {len(bounds)} problems "
         f"({100 * sum(bounds) / len(bounds):.0f}%, goal 90%)", sum(bounds) >= 0.9 * len(bounds)),
        (f"regions given by callable limits to 10 digits: {len(ten)} of {len(regions)} (goal: every one)",
         len(ten) == len(regions)),
        (f"past ten dimensions ({len(high)} problems, d = 12), shifted lattice rules: error bounded the truth on "
         f"{high_bounds}; median digits {statistics.median(ours_r[i]['digits'] for i in high):.1f} with a median "
         f"{statistics.median(ours_r[i]['evaluations'] for i in high):,.0f} evaluations, against scrambled Sobol' "
         f"points' {statistics.median(sobol_r[i]['digits'] for i in high):.1f} with "
         f"{statistics.median(sobol_r[i]['evaluations'] for i in high):,.0f}", high_bounds >= 0.9 * len(high)),
    ]


def summary_rows(results):
    rows = []
    for name, found in results.items():
        attempted = [r for r in found if r is not None]
        bounds = [r["bound"] for r in attempted if r["bound"] is not None]
        rows.append([
            name,
            len(attempted),
            f"{sum(r['digits'] >= 8 for r in attempted)}",
            f"{statistics.median(r['digits'] for r in attempted):.1f}",
            f"{statistics.median(r['evaluations'] for r in attempted):,.0f}",
            f"{sum(bounds)} of {len(bounds)}",
            f"{statistics.median(r['seconds'] for r in attempted) * 1e3:.2f} ms",
        ])
    return rows


def report(problem_list, results):
    names = list(CONTENDERS)
    summary = markdown_table(
        ["contender", "problems attempted", "8+ digits", "median digits", "median evaluations",
         "error bound held", "median time per problem"],
        summary_rows(results),
    )
    rows = []
    for i, problem in enumerate(problem_list):
        cells = [problem["set"], problem["name"]]
        for name in names:
            r = results[name][i]
            if r is None:
                cells.append("-")
                continue
            mark = "" if r["bound"] is None else (" b" if r["bound"] else " !")
            cells.append(f"{r['digits']:.1f}{mark} / {r['evaluations']:,} / {r['seconds'] * 1e3:.2f} ms")
        rows.append(cells)
    detail = markdown_table(["set", "integral", *(f"{c}: digits / evaluations / time" for c in names)], rows)
    goal_lines = "\n".join(f"- {'met' if met else 'missed'}: {text}" for text, met in goals(problem_list, results))
    return "\n\n".join([
        "### orvane.precise.cubature against scipy.integrate.cubature, nquad and scipy.stats.qmc",
        f"`python bench/precise_cubature.py` on the {len(problem_list)} integrals of "
        "`bench/cubature_problems.py`: Genz's six test families (Genz 1984) in 2, 3, 4, 6 and 12 "
        "dimensions, two random members each (orvane uses lattice rules in 12), and named integrals "
        "over a triangle, a disk, a ball, a "
        "simplex, the region under a curve and infinite ranges. Each contender at its default "
        "tolerance; see the script's docstring for how each is called.",
        summary,
        "The goals of the cubature issue, measured in this run:",
        goal_lines,
        "Per problem: digits (b: the reported error bounded the true error; !: it did not) / "
        "evaluations / time per call.",
        detail,
    ])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--update-docs", action="store_true", help="write the section of docs/benchmarks.md")
    parser.add_argument("--quick", action="store_true", help="one run per contender, no repeated timing")
    parser.add_argument("--results", type=Path, help="keep the measurements in this file, or report those it holds")
    parser.add_argument("--rerun", nargs="+", metavar="PREFIX",
                        help="with --results: measure again the contenders whose names start so, keep the others' "
                             "measurements from the file")
    arguments = parser.parse_args()
    problem_list = problems()
    if arguments.results and arguments.results.exists() and not arguments.rerun:
        results = json.loads(arguments.results.read_text())
    else:
        kept = {}
        if arguments.rerun and arguments.results and arguments.results.exists():
            kept = {name: found for name, found in json.loads(arguments.results.read_text()).items()
                    if not name.startswith(tuple(arguments.rerun))}
        results = run(problem_list, timed=not arguments.quick, kept=kept)
        if arguments.results:
            arguments.results.write_text(json.dumps(results))
    text = report(problem_list, results)
    print(text)
    if arguments.update_docs:
        update_docs("cubature", text)


if __name__ == "__main__":
    main()
