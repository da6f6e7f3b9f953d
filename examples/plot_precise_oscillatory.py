"""Fourier integrals: a weight against the plain integral
======================================================

Error and evaluations against the frequency omega for the integral over [0, 1] of f(x) cos(omega x),
asked for 12 digits: orvane.precise.integral with ``weight=("cos", omega)`` and without (f(x)
cos(omega x) as one integrand), beside scipy.integrate.quad with ``weight="cos"`` and without.

Two f: e^x, smooth, and log x, singular at 0 (orvane never evaluates f there; SciPy's Fourier
rule does, and gets 0 there in place of log 0). With the weight, the work does not grow with omega; without it, each routine must resolve every oscillation until it runs out of
budget (the plain routines get their default budgets: a million evaluations for orvane, 50
subintervals for SciPy).

    python examples/plot_precise_oscillatory.py [output.png]
"""

import argparse
import math
import warnings
from collections.abc import Callable
from pathlib import Path

import numpy as np
from matplotlib.figure import Figure
from scipy import integrate, special  # type: ignore[import-untyped]

import orvane.precise
from figures import DOCS, save
from recording import FLOOR, Recorder

RTOL = 1e-12
OMEGAS = [10.0 ** (k / 2) for k in range(0, 9)]


def exp_cos(omega: float) -> float:
    return (math.e * (math.cos(omega) + omega * math.sin(omega)) - 1.0) / (1.0 + omega * omega)


def log_cos(omega: float) -> float:
    return -float(special.sici(omega)[0]) / omega


# title, f, exact integral of f(x) cos(omega x) over [0, 1] as a function of omega
INTEGRANDS: list[tuple[str, Callable[[float], float], Callable[[float], float]]] = [
    ("e^x cos(\u03c9x) on [0, 1]", math.exp, exp_cos),
    ("log(x) cos(\u03c9x) on [0, 1]", math.log, log_cos),
]


def weighted(f: Callable[[float], float], omega: float) -> float:
    return orvane.precise.integral(f, 0.0, 1.0, rtol=RTOL, weight=("cos", omega)).value


def plain(f: Callable[[float], float], omega: float) -> float:
    return orvane.precise.integral(lambda x: f(x) * math.cos(omega * x), 0.0, 1.0, rtol=RTOL).value


def scipy_weighted(f: Callable[[float], float], omega: float) -> float:
    def guarded(x: float) -> float:
        # SciPy's Fourier rule evaluates f at the ends, where log raises: 0 in its place.
        try:
            return f(x)
        except ValueError:
            return 0.0

    return float(integrate.quad(guarded, 0.0, 1.0, weight="cos", wvar=omega, epsabs=0.0, epsrel=RTOL)[0])


def scipy_plain(f: Callable[[float], float], omega: float) -> float:
    return float(integrate.quad(lambda x: f(x) * math.cos(omega * x), 0.0, 1.0, epsabs=0.0, epsrel=RTOL)[0])


ROUTINES: dict[str, Callable[[Callable[[float], float], float], float]] = {
    "precise.integral, weight=": weighted,
    "precise.integral, plain": plain,
    "scipy quad, weight=": scipy_weighted,
    "scipy quad, plain": scipy_plain,
}


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0] if __doc__ else None)
    parser.add_argument("output", nargs="?", type=Path, default=DOCS / "precise_oscillatory.png")
    output: Path = parser.parse_args().output

    figure = Figure(figsize=(11, 6.4), layout="constrained")
    axes = figure.subplots(2, len(INTEGRANDS), sharex=True)
    for column, (title, f, exact) in enumerate(INTEGRANDS):
        for name, routine in ROUTINES.items():
            errors, evaluations = [], []
            for omega in OMEGAS:
                recorder = Recorder(f)
                with warnings.catch_warnings(), np.errstate(all="ignore"):
                    # The plain routines fall short at high omega: that is the point.
                    warnings.simplefilter("ignore")
                    value = routine(recorder, omega)
                truth = exact(omega)
                errors.append(max(abs(value - truth) / abs(truth), FLOOR))
                evaluations.append(len(recorder.points))
            style = {"linewidth": 2.2, "color": "black"} if name.startswith("precise.integral, w") else {"linewidth": 1}
            axes[0][column].loglog(OMEGAS, errors, marker=".", markersize=5, label=name, **style)
            axes[1][column].loglog(OMEGAS, evaluations, marker=".", markersize=5, label=name, **style)
        axes[0][column].set_title(title, fontsize=10)
        axes[0][column].set_ylim(FLOOR / 3, 3)
        axes[1][column].set_xlabel("\u03c9")
        for ax in axes[:, column]:
            ax.grid(True, which="major", linewidth=0.4, alpha=0.5)
    axes[0][0].set_ylabel("relative error")
    axes[1][0].set_ylabel("evaluations")
    handles, labels = axes[0][0].get_legend_handles_labels()
    figure.legend(handles, labels, loc="outside right center", fontsize=9, frameon=False)
    save(figure, output)


if __name__ == "__main__":
    main()
