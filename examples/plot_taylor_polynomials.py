"""Taylor polynomials of sin
=========================

sin beside its Taylor polynomials about 0, and their errors, as more terms are taken.

Each pair of terms widens the range where the polynomial follows sin. Near the
centre the error stops falling at about 1e-8: the coefficients come from
finite differences with the default step 0.001, and are only that accurate.

    python examples/plot_taylor_polynomials.py [output.png]
"""

import argparse
import math
from pathlib import Path

from matplotlib.figure import Figure

import orvane
from figures import DOCS, save

LEFT, RIGHT = -2 * math.pi, 2 * math.pi
XS = [LEFT + (RIGHT - LEFT) * i / 600 for i in range(601)]


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0] if __doc__ else None)
    parser.add_argument("output", nargs="?", type=Path, default=DOCS / "taylor_polynomials.png")
    output: Path = parser.parse_args().output

    figure = Figure(figsize=(11, 3.8), layout="constrained")
    curves, errors = figure.subplots(1, 2)
    curves.plot(XS, [math.sin(x) for x in XS], color="black", linewidth=2.5, label="sin x")
    for terms in (2, 4, 6, 8):
        series = orvane.taylor_series(math.sin, 0.0, terms)
        curves.plot(XS, [series(x) for x in XS], linewidth=1.2, label=f"n = {terms}")
        errors.semilogy(XS, [abs(series(x) - math.sin(x)) for x in XS], linewidth=1.2)
    curves.set_ylim(-2.5, 3)
    curves.set_title("taylor_series(math.sin, 0.0, n)", fontsize=10)
    curves.legend(fontsize=8, loc="upper center", ncols=5, frameon=False)
    errors.set_ylim(1e-12, 1e2)
    errors.set_title("|taylor_series(math.sin, 0.0, n)(x) - sin x|", fontsize=10)

    for ax in (curves, errors):
        ax.set_xlim(LEFT, RIGHT)
        ax.set_xlabel("x")
        ax.grid(True, linewidth=0.4, alpha=0.5)
    save(figure, output)


if __name__ == "__main__":
    main()
