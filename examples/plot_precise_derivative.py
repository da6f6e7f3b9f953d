"""Derivatives of order 1 to 10: the precise tier, the fixed rule and numdifftools
===============================================================================

The relative error of the n-th derivative, n = 1 .. 10: orvane.precise.derivative, the fixed
derivative and numdifftools.

Three points with exact derivatives in closed form: sin at 1 (entire), 1/(1 + x^2) at 0.5 (two
poles at distance 1.118) and log at 0.001 (a branch point at distance 0.001). The fixed
derivative keeps its step of 1e-6 at every order and has no digit left from the third order;
numdifftools.Derivative and orvane.precise.derivative choose their steps and extrapolate, and the
latter's error estimate (dotted) stays above its true error. Errors below 1e-16 are drawn at
1e-16, misses above 10 at 10. Without numdifftools its curve is left out.

    python examples/plot_precise_derivative.py [output.png]
"""

import argparse
import math
import warnings
from collections.abc import Callable
from pathlib import Path

import numpy as np
from matplotlib.figure import Figure

import orvane
from figures import DOCS, save
from orvane import precise

try:
    import numdifftools  # type: ignore[import-not-found, import-untyped, unused-ignore]
except ImportError:
    numdifftools = None

ORDERS = range(1, 11)
FLOOR, CEILING = 1e-16, 10.0


def runge_derivative(x: float, n: int) -> float:
    """d^n/dx^n 1/(1 + x^2) = (-1)^n n! Im((x - i)^-(n+1)), from its partial fractions."""
    return float((-1) ** n * math.factorial(n) * ((x - 1j) ** -(n + 1)).imag)


def sin_derivative(x: float, n: int) -> float:
    return (math.sin, math.cos, lambda t: -math.sin(t), lambda t: -math.cos(t))[n % 4](x)


def runge(x: float) -> float:
    return 1 / (1 + x * x)


# title: (f for orvane, f for numdifftools, x, exact n-th derivative)
POINTS: dict[str, tuple[Callable[[float], float], Callable[..., object], float, Callable[[int], float]]] = {
    "sin at 1": (math.sin, np.sin, 1.0, lambda n: sin_derivative(1.0, n)),
    "1/(1 + x²) at 0.5": (runge, runge, 0.5, lambda n: runge_derivative(0.5, n)),
    "log at 0.001": (math.log, np.log, 1e-3, lambda n: (-1) ** (n - 1) * math.factorial(n - 1) / 1e-3**n),
}


def relative(found: float, exact: float) -> float:
    if not math.isfinite(found):
        return CEILING
    return min(max(abs(found - exact) / abs(exact), FLOOR), CEILING)


def fixed(f: Callable[[float], float], x: float, n: int) -> float:
    try:
        return float(orvane.derivative(f, x, n))
    except ValueError:  # its points leave f's domain
        return math.nan


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0] if __doc__ else None)
    parser.add_argument("output", nargs="?", type=Path, default=DOCS / "precise_derivative.png")
    output: Path = parser.parse_args().output

    figure = Figure(figsize=(11, 3.6), layout="constrained")
    for ax, (title, (f, vectorized, x, exact)) in zip(figure.subplots(1, 3, sharey=True), POINTS.items()):
        truth = [exact(n) for n in ORDERS]
        with warnings.catch_warnings(), np.errstate(all="ignore"):
            warnings.simplefilter("ignore")
            ours = [precise.derivative(f, x, n) for n in ORDERS]
            peer = None if numdifftools is None else [
                float(numdifftools.Derivative(vectorized, n=n)(x)) for n in ORDERS
            ]
        ax.semilogy(ORDERS, [relative(fixed(f, x, n), t) for n, t in zip(ORDERS, truth)], "s-",
                    label="fixed derivative", linewidth=1)
        if peer is not None:
            ax.semilogy(ORDERS, [relative(p, t) for p, t in zip(peer, truth)], "^-", label="numdifftools",
                        linewidth=1)
        ax.semilogy(ORDERS, [relative(e.value, t) for e, t in zip(ours, truth)], "o-", label="precise.derivative",
                    linewidth=1.5, color="black")
        ax.semilogy(ORDERS, [min(max(e.error / abs(t), FLOOR), CEILING) for e, t in zip(ours, truth)], ":",
                    color="black", label="its error estimate")
        ax.set_title(title, fontsize=10)
        ax.set_xlabel("order n")
        ax.set_ylim(FLOOR / 2, CEILING * 2)
        ax.grid(True, linewidth=0.4, alpha=0.5)
    figure.axes[0].set_ylabel("relative error of the n-th derivative")
    figure.axes[0].legend(fontsize=8, loc="upper left", frameon=False)
    save(figure, output)


if __name__ == "__main__":
    main()
