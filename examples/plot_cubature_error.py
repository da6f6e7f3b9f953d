"""Cubature: error against evaluations on Genz's six test families
===============================================================

The error against evaluations in three dimensions: orvane.precise.cubature,
scipy.integrate.cubature with each of its rules, and scrambled Sobol' points from scipy.stats.qmc.


The problems are the benchmark's (bench/cubature_problems.py), one member per family. The adaptive
routines are swept over their relative tolerance, the quasi-Monte Carlo mean over its number of
points (one scrambling).

    python examples/plot_cubature_error.py [output.png]
"""

import argparse
import warnings
from collections.abc import Callable
from pathlib import Path
from typing import Any

import numpy as np
from matplotlib.figure import Figure
from scipy import integrate  # type: ignore[import-untyped]
from scipy.stats import qmc  # type: ignore[import-untyped]

import orvane.precise
from figures import DOCS, save
from recording import FLOOR

from cubature_problems import genz_problems  # type: ignore[import-not-found]

Integrand = Callable[[Any], Any]  # x of shape (d, k) to shape (k,)
# A routine given f (counted), d and one setting of its sweep; it returns the value.
Routine = Callable[[Integrand, int, float], float]

TOLERANCES = [10.0**-k for k in range(2, 12)]
POINTS = [float(2**k) for k in range(5, 18)]
BUDGET = 300_000


def scipy_rule(rule: str) -> Routine:
    def routine(f: Integrand, d: int, tol: float) -> float:
        result = integrate.cubature(lambda x: f(x.T), [0.0] * d, [1.0] * d, rule=rule, rtol=tol, max_subdivisions=2000)
        return float(result.estimate)

    return routine


def sobol(f: Integrand, d: int, points: float) -> float:
    return float(np.mean(f(qmc.Sobol(d, scramble=True, seed=1).random(int(points)).T)))


ROUTINES: dict[str, tuple[Routine, list[float]]] = {
    "precise.cubature": (
        lambda f, d, tol: orvane.precise.cubature(f, [0.0] * d, [1.0] * d, rtol=tol, max_evaluations=BUDGET,
                                                  vectorized=True).value, TOLERANCES),
    "scipy cubature, Genz-Malik": (scipy_rule("genz-malik"), TOLERANCES),
    "scipy cubature, Gauss-Kronrod": (scipy_rule("gk21"), TOLERANCES[:6]),
    "scipy.stats.qmc Sobol'": (sobol, POINTS),
}


def convergence(routine: Routine, sweep: list[float], f: Integrand, d: int, exact: float) -> tuple[list[int], list[float]]:
    """Evaluations and relative error of the routine at each setting."""
    evaluations, errors = [], []
    for setting in sweep:
        count = [0]

        def counted(x: Any, count: list[int] = count) -> Any:
            count[0] += x.shape[1]
            return f(x)

        value = routine(counted, d, setting)
        if count[0] > BUDGET:
            break
        evaluations.append(count[0])
        errors.append(max(abs(value - exact) / abs(exact), FLOOR))
    return evaluations, errors


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0] if __doc__ else None)
    parser.add_argument("output", nargs="?", type=Path, default=DOCS / "cubature_error.png")
    output: Path = parser.parse_args().output

    problems = genz_problems(dimensions=(3,), instances=1)
    figure = Figure(figsize=(12, 6.5), layout="constrained")
    axes = figure.subplots(2, 3, sharey=True, sharex=True).flatten()
    for ax, problem in zip(axes, problems):
        for name, (routine, sweep) in ROUTINES.items():
            with warnings.catch_warnings(), np.errstate(all="ignore"):
                # Loose and unreachable tolerances are part of the sweep.
                warnings.simplefilter("ignore")
                evaluations, errors = convergence(routine, sweep, problem["f"], problem["d"], problem["exact"])
            style = {"linewidth": 2.2, "color": "black"} if name == "precise.cubature" else {"linewidth": 1}
            ax.loglog(evaluations, errors, marker=".", markersize=4, label=name, **style)
        ax.set_title(f"{problem['family']}, d = 3", fontsize=10)
        ax.set_xlim(10, 3 * BUDGET)
        ax.set_ylim(FLOOR / 3, 3)
        ax.grid(True, which="major", linewidth=0.4, alpha=0.5)
    for ax in axes[3:]:
        ax.set_xlabel("evaluations")
    for ax in axes[::3]:
        ax.set_ylabel("relative error")
    handles, labels = axes[0].get_legend_handles_labels()
    figure.legend(handles, labels, loc="outside right center", fontsize=9, frameon=False)
    save(figure, output)


if __name__ == "__main__":
    main()
