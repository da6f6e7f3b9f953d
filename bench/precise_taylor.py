"""orvane.precise.taylor against scipy, the fixed taylor and mpmath on expansions with known coefficients.

Every routine gets the real-only function (`math`, or numpy for scipy, which passes arrays) and
returns c_0 .. c_9. A coefficient is right when it has 6 correct digits or more; only the 89
coefficients that are not zero are scored. scipy.interpolate.approximate_taylor_polynomial gets
`scale` = 0.05 on every problem, its best on this set of 0.01, 0.05, 0.1, 0.2, 0.5 and 1 (52 right
against 23 with half the true radius, 13 with 1); mpmath.taylor
differentiates a double-precision function at its own precision. The radius of the fixed module
is its radius_of_convergence of its own coefficients. Time per call is a median of repeated
calls in this run.

Beside it, the same problems with analytic=True (f from cmath, sampled on circles) against
numdifftools.fornberg.taylor, numdifftools' Cauchy-integral (FFT) coefficients, to 12 digits;
and two radii that coefficient ratios alone misjudge.

    python bench/precise_taylor.py [--update-docs]
"""

import math
import statistics
import time
import warnings

import mpmath
import numdifftools.fornberg
from scipy.interpolate import approximate_taylor_polynomial

import orvane
from orvane import precise
from precise_report import command_line, correct_digits, markdown_table
from precise_taylor_problems import MODULES, PROBLEMS, RADII, TERMS, exact

RIGHT = 6.0
REPEATS = 5
SCIPY_SCALE = 0.05


def seconds_per_call(call):
    samples = []
    for _ in range(REPEATS):
        start = time.perf_counter()
        call()
        samples.append(time.perf_counter() - start)
    return statistics.median(samples)


def ours(f, a):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", precise.AccuracyWarning)
        return precise.taylor(f, a, TERMS)


def scipy_coefficients(f, a):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        polynomial = approximate_taylor_polynomial(f, a, TERMS - 1, SCIPY_SCALE)
    # poly1d holds the highest power first and drops leading zeros.
    return (list(polynomial.coeffs)[::-1] + [0.0] * TERMS)[:TERMS]


def guarded(call):
    """The coefficients, or NaN for each when the routine raises."""
    try:
        return [float(c) for c in call()]
    except (ValueError, ArithmeticError, TypeError):
        return [math.nan] * TERMS


def fixed_radius(coefficients):
    try:
        return orvane.radius_of_convergence(coefficients)
    except (ValueError, ArithmeticError):
        return math.nan


def within_quarter(found, true):
    if math.isinf(true):
        return math.isinf(found) and found > 0
    return math.isfinite(found) and abs(found - true) <= 0.25 * true


def digits_text(digits):
    return f"{sum(d >= RIGHT for d in digits)} of {len(digits)}"


def run():
    rows = []
    totals = {"ours": 0, "scipy": 0, "fixed": 0, "mpmath": 0}
    scored = 0
    radius_misses = []
    bounded = checked = 0
    for name, source, a, radius, build in PROBLEMS:
        f, vectorized = build(MODULES["math"]), build(MODULES["numpy"])
        true = exact(build, a)
        nonzero = [k for k in range(TERMS) if abs(true[k]) > 1e-30]
        estimate = ours(f, a)
        found = {
            "ours": list(estimate.coefficients),
            "scipy": guarded(lambda: scipy_coefficients(vectorized, a)),
            "fixed": guarded(lambda: orvane.taylor(f, a, TERMS)),
            "mpmath": guarded(lambda: mpmath.taylor(f, a, TERMS - 1)),
        }
        digits = {who: [correct_digits(c[k], true[k]) for k in nonzero] for who, c in found.items()}
        for who in totals:
            totals[who] += sum(d >= RIGHT for d in digits[who])
        scored += len(nonzero)
        bounded += sum(abs(c - x) <= e for c, e, x in zip(estimate.coefficients, estimate.errors, true))
        checked += TERMS
        if not within_quarter(estimate.radius, radius):
            radius_misses.append(f"{name} at {a:g}")
        ours_time = seconds_per_call(lambda: ours(f, a))
        scipy_time = seconds_per_call(lambda: scipy_coefficients(vectorized, a))
        rows.append([
            name, f"{a:g}", source,
            digits_text(digits["ours"]), f"{min(digits['ours']):.1f}",
            digits_text(digits["scipy"]), digits_text(digits["fixed"]), digits_text(digits["mpmath"]),
            f"{radius:.4g}", f"{estimate.radius:.4g}", f"{fixed_radius(found['fixed']):.3g}",
            estimate.evaluations, f"{ours_time * 1e3:.2f} ms", f"{scipy_time * 1e3:.2f} ms",
        ])
    header = [
        "f", "a", "source", "ours: c_k with 6 digits", "ours: fewest digits", "scipy", "fixed taylor",
        "mpmath", "radius", "ours", "fixed", "evaluations", "time, ours", "time, scipy",
    ]
    finite = sum(math.isfinite(p[3]) for p in PROBLEMS)
    summary = (
        f"Coefficients with 6 correct digits or more, of {scored}: orvane.precise.taylor {totals['ours']}, "
        f"scipy.interpolate.approximate_taylor_polynomial {totals['scipy']}, the fixed taylor "
        f"{totals['fixed']}, mpmath.taylor {totals['mpmath']}. Radius within 25% (infinite where it is): "
        f"{len(PROBLEMS) - len(radius_misses)} of {len(PROBLEMS)}"
        + (f" (missed: {', '.join(radius_misses)}; {finite} radii are finite)" if radius_misses else "")
        + f". The reported error bounds the true one on {bounded} of {checked} coefficients."
    )
    return header, rows, summary


ANALYTIC_RIGHT = 12.0


def analytic_coefficients(f, a):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", precise.AccuracyWarning)
        return precise.taylor(f, a, TERMS, analytic=True)


def fornberg_coefficients(f, a):
    values, info = numdifftools.fornberg.taylor(f, a, n=TERMS - 1, full_output=True)
    return [float(v.real) for v in values[:TERMS]], [float(e) for e in info.error_estimate[:TERMS]], info.function_count


def run_analytic():
    """The problems with analytic=True against numdifftools.fornberg.taylor."""
    header = ["routine", f"c_k with {ANALYTIC_RIGHT:g} digits", "radius within 25%", "median evaluations",
              "median time per call", "error bounded the true error"]
    found = {"orvane.precise.taylor(analytic=True)": [], "numdifftools.fornberg.taylor": []}
    for name, source, a, radius, build in PROBLEMS:
        true = exact(build, a)
        nonzero = [k for k in range(TERMS) if abs(true[k]) > 1e-30]
        f, g = build(MODULES["cmath"]), build(MODULES["numpy"])
        e = analytic_coefficients(f, a)
        values, errors, count = fornberg_coefficients(g, a)
        for who, c, err, evaluations, r, seconds in (
            ("orvane.precise.taylor(analytic=True)", e.coefficients, e.errors, e.evaluations, e.radius,
             seconds_per_call(lambda: analytic_coefficients(f, a))),
            ("numdifftools.fornberg.taylor", values, errors, count, math.nan,
             seconds_per_call(lambda: fornberg_coefficients(g, a))),
        ):
            right = sum(correct_digits(c[k], true[k]) >= ANALYTIC_RIGHT for k in nonzero)
            bounded = sum(abs(ck - x) <= ek for ck, ek, x in zip(c, err, true))
            found[who].append((right, len(nonzero), within_quarter(r, radius), evaluations, seconds, bounded))
    baseline = statistics.median(r[4] for r in found["orvane.precise.taylor(analytic=True)"])
    rows = []
    for who, results in found.items():
        seconds = statistics.median(r[4] for r in results)
        ratio = "" if not rows else f" ({seconds / baseline:.2g}x)"
        radii = f"{sum(r[2] for r in results)} of {len(results)}" if not rows else "(none reported)"
        rows.append([who, f"{sum(r[0] for r in results)} of {sum(r[1] for r in results)}", radii,
                     f"{statistics.median(r[3] for r in results):g}", f"{seconds * 1e3:.2f} ms{ratio}",
                     f"{sum(r[5] for r in results)} of {TERMS * len(results)}"])
    return markdown_table(header, rows)


def run_radii():
    """The radius that each way of sampling finds on RADII."""
    header = ["f", "a", "radius", "orvane.precise.taylor", "orvane.precise.taylor(analytic=True)", "fixed"]
    rows = []
    for name, a, radius, build in RADII:
        plain = ours(build(MODULES["math"]), a).radius
        analytic = analytic_coefficients(build(MODULES["cmath"]), a).radius
        fixed = fixed_radius(guarded(lambda: orvane.taylor(build(MODULES["math"]), a, TERMS)))
        rows.append([name, f"{a:g}", f"{radius:.4g}", f"{plain:.4g}", f"{analytic:.4g}", f"{fixed:.3g}"])
    return markdown_table(header, rows)


def report():
    header, rows, summary = run()
    return (
        "## Taylor coefficients: `orvane.precise.taylor`\n\n" + __doc__.split("\n\n    python")[0] + "\n\n"
        + markdown_table(header, rows) + "\n\n" + summary + "\n\n### With analytic=True\n\nThe same problems, "
        "f from cmath, against numdifftools' Cauchy-integral coefficients.\n\n" + run_analytic()
        + "\n\n### Radii that the ratios of the coefficients misjudge\n\n" + run_radii() + "\n"
    )


if __name__ == "__main__":
    command_line(__doc__, "taylor", report)
