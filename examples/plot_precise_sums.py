"""Infinite series: orvane.precise.nsum, mpmath and SciPy
======================================================

Correct digits against terms evaluated: orvane.precise.nsum, mpmath.nsum and
scipy.integrate.nsum on four series with known sums, each routine swept over its tolerance
(mpmath over its working precision).

The series fall in different ways: like a power (zeta(2), where the sum of the first n terms
misses by 1/n), like a power with a logarithm, alternating (log 2), and geometrically (a
ratio close to 1, 0.9). The further up and to the left, the better.

    python examples/plot_precise_sums.py [output.png]
"""

import argparse
import math
import warnings
from collections.abc import Callable
from pathlib import Path
from types import SimpleNamespace
from typing import Any

import mpmath  # type: ignore[import-untyped]
import numpy as np
from matplotlib.figure import Figure
from scipy import integrate  # type: ignore[import-untyped]

import orvane.precise
from figures import DOCS, save

# The largest number of correct digits drawn: an exact sum would have infinitely many.
MOST_DIGITS = 17.0


# Each term is written once over a namespace of log and (-1)^k, so that every routine gets it in
# its own arithmetic: floats for orvane, mpf for mpmath, NumPy arrays for SciPy.
MATH = SimpleNamespace(log=math.log, alt=lambda k: -1.0 if int(k) % 2 else 1.0)
MPMATH = SimpleNamespace(log=mpmath.log, alt=lambda k: -1 if int(k) % 2 else 1)
NUMPY = SimpleNamespace(log=np.log, alt=lambda k: np.where(k % 2 == 1, -1.0, 1.0))

# title, term over a namespace, start, exact
SERIES: list[tuple[str, Callable[[SimpleNamespace], Callable[[Any], Any]], int, float]] = [
    ("\u03a3 1/k\u00b2 (zeta(2))", lambda m: lambda k: 1 / (k * k), 1, math.pi**2 / 6),
    ("\u03a3 log(k)/k\u00b2", lambda m: lambda k: m.log(k) / (k * k), 1, float(-mpmath.zeta(2, derivative=1))),
    ("\u03a3 (-1)^(k+1)/k (log 2)", lambda m: lambda k: -m.alt(k) / k, 1, math.log(2.0)),
    ("\u03a3 0.9^k/k", lambda m: lambda k: 0.9**k / k, 1, math.log(10.0)),
]

TOLERANCES = [10.0**-k for k in range(2, 16)]
PRECISIONS = list(range(4, 17))


def digits(value: float, exact: float) -> float:
    error = abs(value - exact) / abs(exact)
    return MOST_DIGITS if error == 0.0 else min(MOST_DIGITS, max(0.0, -math.log10(error)))


Term = Callable[[SimpleNamespace], Callable[[Any], Any]]


def by_nsum(term: Term, start: int, exact: float) -> tuple[list[int], list[float]]:
    f = term(MATH)
    evaluations, correct = [], []
    for tol in TOLERANCES:
        result = orvane.precise.nsum(f, start, rtol=tol)
        evaluations.append(result.evaluations)
        correct.append(digits(result.value, exact))
    return evaluations, correct


def by_mpmath(term: Term, start: int, exact: float) -> tuple[list[int], list[float]]:
    f = term(MPMATH)
    evaluations, correct = [], []
    for dps in PRECISIONS:
        calls = [0]

        def counted(k: Any) -> Any:
            calls[0] += 1
            return f(k)

        with mpmath.workdps(dps):
            value = float(mpmath.nsum(counted, [start, mpmath.inf]))
        evaluations.append(calls[0])
        correct.append(digits(value, exact))
    return evaluations, correct


def by_scipy(term: Term, start: int, exact: float) -> tuple[list[int], list[float]]:
    f = term(NUMPY)
    evaluations, correct = [], []
    for tol in TOLERANCES:
        calls = [0]

        def counted(k: Any) -> Any:
            calls[0] += np.size(k)
            return f(k)

        result = integrate.nsum(counted, start, np.inf, tolerances={"rtol": tol, "atol": 0.0})
        evaluations.append(calls[0])
        correct.append(digits(float(result.sum), exact))
    return evaluations, correct


ROUTINES = {"precise.nsum": by_nsum, "mpmath.nsum": by_mpmath, "scipy.integrate.nsum": by_scipy}


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0] if __doc__ else None)
    parser.add_argument("output", nargs="?", type=Path, default=DOCS / "precise_sums.png")
    output: Path = parser.parse_args().output

    figure = Figure(figsize=(12, 3.6), layout="constrained")
    axes = figure.subplots(1, len(SERIES), sharey=True)
    for ax, (title, term, start, exact) in zip(axes, SERIES):
        for name, routine in ROUTINES.items():
            with warnings.catch_warnings(), np.errstate(all="ignore"):
                # Loose and unreachable tolerances are part of the sweep.
                warnings.simplefilter("ignore")
                evaluations, correct = routine(term, start, exact)
            style = {"linewidth": 2.2, "color": "black"} if name == "precise.nsum" else {"linewidth": 1}
            ax.semilogx(evaluations, correct, marker=".", markersize=4, label=name, **style)
        ax.set_title(title, fontsize=10)
        ax.set_xlabel("terms evaluated")
        ax.set_ylim(0, MOST_DIGITS + 0.5)
        ax.grid(True, which="major", linewidth=0.4, alpha=0.5)
    axes[0].set_ylabel("correct digits")
    handles, labels = axes[0].get_legend_handles_labels()
    figure.legend(handles, labels, loc="outside right center", fontsize=9, frameon=False)
    save(figure, output)


if __name__ == "__main__":
    main()
