"""The fixed integration rules: error against evaluations
======================================================

Error of each integration rule against the number of evaluations it spent.

Three integrands that each favour a different rule: a smooth one, one whose
derivative is infinite at an end (sqrt), and a periodic one integrated over
its period, where the plain trapezoidal rule converges fastest of all.

    python examples/plot_integration_error.py [output.png]
"""

import argparse
import math
from collections.abc import Callable
from pathlib import Path

from matplotlib.figure import Figure

import orvane
from figures import DOCS, save
from recording import FLOOR, convergence

Function = Callable[[float], float]
Rule = Callable[[Function, float, float, int], float]

# 2 pi I0(1), from the series of the modified Bessel function I0.
PERIODIC_EXACT = 2 * math.pi * sum(0.25**k / math.factorial(k) ** 2 for k in range(20))

INTEGRANDS: list[tuple[str, Function, float, float, float]] = [
    ("exp(x) on [0, 1]", math.exp, 0.0, 1.0, math.e - 1),
    ("sqrt(x) on [0, 1]", math.sqrt, 0.0, 1.0, 2 / 3),
    ("exp(cos x) on [0, 2\u03c0]", lambda x: math.exp(math.cos(x)), 0.0, 2 * math.pi, PERIODIC_EXACT),
]

SIZES = sorted({round(2 ** (k / 2)) for k in range(2, 34)})

# Each rule with the settings to sweep, each spending more evaluations than the last.
RULES: dict[str, tuple[Rule, list[int]]] = {
    "trapezoidal": (orvane.trapezoidal, SIZES),
    "simpson": (orvane.simpson, SIZES),
    "simpson38": (lambda f, a, b, n: orvane.integrate(f, a, b, "simpson38", n), SIZES),
    "gauss_legendre": (orvane.gauss_legendre, [max(1, n // 5) for n in SIZES]),
    # tol = 0 is never met, so romberg computes exactly `rows` rows.
    "romberg": (lambda f, a, b, rows: orvane.romberg(f, a, b, rows, 0.0), list(range(1, 18))),
    "quad": (lambda f, a, b, k: orvane.quad(f, a, b, 10.0**-k), list(range(1, 15))),
}

def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0] if __doc__ else None)
    parser.add_argument("output", nargs="?", type=Path, default=DOCS / "integration_error.png")
    output: Path = parser.parse_args().output

    figure = Figure(figsize=(12, 3.8), layout="constrained")
    axes = figure.subplots(1, len(INTEGRANDS), sharey=True)
    for ax, (title, f, a, b, exact) in zip(axes, INTEGRANDS):
        for name, (rule, settings) in RULES.items():
            evaluations, errors = convergence(rule, settings, f, a, b, exact)
            ax.loglog(evaluations, errors, marker=".", markersize=4, linewidth=1, label=name)
        ax.set_title(title, fontsize=10)
        ax.set_xlabel("evaluations")
        ax.set_xlim(1, 2e5)
        ax.set_ylim(FLOOR / 3, 3)
        ax.grid(True, which="major", linewidth=0.4, alpha=0.5)
    axes[0].set_ylabel("relative error")
    handles, labels = axes[0].get_legend_handles_labels()
    figure.legend(handles, labels, loc="outside right center", fontsize=9, frameon=False)
    save(figure, output)


if __name__ == "__main__":
    main()
