"""Taylor coefficients: the precise tier, the fixed rule and SciPy
===============================================================

The relative error of each Taylor coefficient: orvane.precise.taylor, the fixed taylor and scipy.

Three expansions from real-only callables: exp about 0 (entire), log(1 + x) about 0 (a branch
point at distance 1) and 1/(1 + x^2) about 0.5 (two poles at distance 1.118). The fixed taylor
takes coefficient k from a central difference with a fixed step and loses digits with every
order; scipy.interpolate.approximate_taylor_polynomial (scale 0.05, its best on the benchmark)
fits a polynomial to points on a small circle's real diameter and loses them more slowly;
orvane.precise.taylor keeps 8 digits or more to c_9, and its error estimate (dotted) stays
above its true error. Errors below 1e-16 are drawn at 1e-16. Without scipy its curve is left out.

    python examples/plot_precise_taylor.py [output.png]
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
    from scipy.interpolate import approximate_taylor_polynomial  # type: ignore[import-untyped, unused-ignore]
except ImportError:
    approximate_taylor_polynomial = None

TERMS = 10
FLOOR = 1e-16


def runge_coefficients() -> list[float]:
    """c_k of 1/(1 + x^2) about 0.5, from (1.25 + h + h^2) g(h) = 1."""
    c = [0.8]
    for k in range(1, TERMS):
        c.append(-(c[k - 1] + (c[k - 2] if k > 1 else 0.0)) / 1.25)
    return c


# title: (f for orvane, f for scipy, a, exact coefficients)
EXPANSIONS: dict[str, tuple[Callable[[float], float], Callable[..., object], float, list[float]]] = {
    "exp(x) about 0": (math.exp, np.exp, 0.0, [1 / math.factorial(k) for k in range(TERMS)]),
    "log(1 + x) about 0": (math.log1p, np.log1p, 0.0, [0.0] + [(-1) ** (k + 1) / k for k in range(1, TERMS)]),
    "1/(1 + x²) about 0.5": (lambda x: 1 / (1 + x * x), lambda x: 1 / (1 + x * x), 0.5, runge_coefficients()),
}


def relative(found: list[float], exact: list[float]) -> list[float]:
    return [max(abs(c - x) / abs(x), FLOOR) if math.isfinite(c) else 1.0 for c, x in zip(found, exact)]


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0] if __doc__ else None)
    parser.add_argument("output", nargs="?", type=Path, default=DOCS / "precise_taylor.png")
    output: Path = parser.parse_args().output

    figure = Figure(figsize=(11, 3.6), layout="constrained")
    for ax, (title, (f, vectorized, a, exact)) in zip(figure.subplots(1, 3, sharey=True), EXPANSIONS.items()):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            ours = precise.taylor(f, a, TERMS)
            scipy: list[float] | None = (
                None if approximate_taylor_polynomial is None
                else [float(c) for c in approximate_taylor_polynomial(vectorized, a, TERMS - 1, 0.05).coeffs[::-1]]
            )
            try:
                fixed = orvane.taylor(f, a, TERMS)
            except ValueError:
                fixed = [math.nan] * TERMS
        ks = [k for k in range(TERMS) if exact[k] != 0.0]

        def pick(values: list[float]) -> list[float]:
            return [values[k] for k in ks]

        ax.semilogy(ks, relative(pick(fixed), pick(exact)), "s-", label="fixed taylor", linewidth=1)
        if scipy is not None:
            ax.semilogy(ks, relative(pick(scipy), pick(exact)), "^-", label="scipy", linewidth=1)
        ax.semilogy(ks, relative(pick(list(ours.coefficients)), pick(exact)), "o-", label="precise.taylor",
                    linewidth=1.5, color="black")
        ax.semilogy(ks, [max(e / abs(x), FLOOR) for e, x in zip(pick(list(ours.errors)), pick(exact))], ":",
                    color="black", label="its error estimate")
        ax.axhline(1e-6, color="grey", linewidth=0.6)
        ax.set_title(title, fontsize=10)
        ax.set_xlabel("k")
        ax.set_ylim(FLOOR / 2, 10)
        ax.grid(True, linewidth=0.4, alpha=0.5)
    figure.axes[0].set_ylabel("relative error of c_k")
    figure.axes[0].legend(fontsize=8, loc="upper left", frameon=False)
    save(figure, output)


if __name__ == "__main__":
    main()
