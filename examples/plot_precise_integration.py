"""Integrals: the precise tier, the fixed rules and SciPy
======================================================

Error against evaluations: orvane.precise.integral, the fixed rules, and scipy.integrate.quad.

Three integrands: a smooth one with poles near the range, one whose derivative is infinite at an
end (sqrt), and log x, singular at 0. orvane.precise.integral and SciPy get log x raw; the fixed
rules evaluate the end points, so they get it with the value 0 at 0. The adaptive routines are
swept over their tolerances, the fixed rules over their number of panels.

    python examples/plot_precise_integration.py [output.png]
"""

import argparse
import math
import warnings
from collections.abc import Callable
from pathlib import Path

from matplotlib.figure import Figure
from scipy import integrate  # type: ignore[import-untyped]

import orvane
import orvane.precise
from figures import DOCS, save
from recording import FLOOR, convergence

Function = Callable[[float], float]
# A routine given f, a, b and one setting of its sweep; it returns the value.
Routine = Callable[[Function, float, float, float], float]


def log_or_zero(x: float) -> float:
    return math.log(x) if x > 0.0 else 0.0


# title, f for the adaptive routines, f for the fixed rules, a, b, exact
INTEGRANDS: list[tuple[str, Function, Function, float, float, float]] = [
    ("1/(1 + 25 x\u00b2) on [-1, 1]", lambda x: 1.0 / (1.0 + 25.0 * x * x), lambda x: 1.0 / (1.0 + 25.0 * x * x),
     -1.0, 1.0, 0.4 * math.atan(5.0)),
    ("sqrt(x) on [0, 1]", math.sqrt, math.sqrt, 0.0, 1.0, 2.0 / 3.0),
    ("log(x) on [0, 1]", math.log, log_or_zero, 0.0, 1.0, -1.0),
]

SIZES = [float(round(2 ** (k / 2))) for k in range(2, 34)]
TOLERANCES = [10.0**-k for k in range(2, 15)]

# name: (routine, sweep, takes the raw integrand)
ROUTINES: dict[str, tuple[Routine, list[float], bool]] = {
    "precise.integral": (lambda f, a, b, tol: orvane.precise.integral(f, a, b, rtol=tol).value, TOLERANCES, True),
    "scipy.integrate.quad": (
        lambda f, a, b, tol: float(integrate.quad(f, a, b, epsabs=0.0, epsrel=max(tol, 5e-14), limit=200)[0]),
        TOLERANCES, True),
    "simpson": (lambda f, a, b, n: orvane.simpson(f, a, b, int(n)), SIZES, False),
    "gauss_legendre": (lambda f, a, b, n: orvane.gauss_legendre(f, a, b, max(1, int(n) // 5)), SIZES, False),
    "romberg": (lambda f, a, b, rows: orvane.romberg(f, a, b, int(rows), 0.0), [float(k) for k in range(1, 18)], False),
    "quad": (lambda f, a, b, tol: orvane.quad(f, a, b, tol), TOLERANCES, False),
}

def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0] if __doc__ else None)
    parser.add_argument("output", nargs="?", type=Path, default=DOCS / "precise_integration.png")
    output: Path = parser.parse_args().output

    figure = Figure(figsize=(12, 3.8), layout="constrained")
    axes = figure.subplots(1, len(INTEGRANDS), sharey=True)
    for ax, (title, raw, guarded, a, b, exact) in zip(axes, INTEGRANDS):
        for name, (routine, sweep, takes_raw) in ROUTINES.items():
            with warnings.catch_warnings():
                # Loose and unreachable tolerances are part of the sweep.
                warnings.simplefilter("ignore")
                evaluations, errors = convergence(routine, sweep, raw if takes_raw else guarded, a, b, exact)
            style = {"linewidth": 2.2, "color": "black"} if name == "precise.integral" else {"linewidth": 1}
            ax.loglog(evaluations, errors, marker=".", markersize=4, label=name, **style)
        ax.set_title(title, fontsize=10)
        ax.set_xlabel("evaluations")
        ax.set_xlim(10, 2e5)
        ax.set_ylim(FLOOR / 3, 3)
        ax.grid(True, which="major", linewidth=0.4, alpha=0.5)
    axes[0].set_ylabel("relative error")
    handles, labels = axes[0].get_legend_handles_labels()
    figure.legend(handles, labels, loc="outside right center", fontsize=9, frameon=False)
    save(figure, output)


if __name__ == "__main__":
    main()
