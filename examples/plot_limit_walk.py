"""The walk of the fixed limit
===========================

The points a limit at 0 evaluates, and how close each value is to the limit.

``limit`` walks towards the point from the left, t = -0.1, -0.05, -0.025, ...,
then from the right, stopping a side once its values settle, and extrapolates
each side's last three values. sin(t)/t settles quickly; the other two settle
more slowly, until cancellation in the numerator adds noise that grows as t
shrinks, and the walk stops in that noise.

    python examples/plot_limit_walk.py [output.png]
"""

import argparse
import math
from collections.abc import Callable
from pathlib import Path

from matplotlib.figure import Figure

import orvane
from figures import DOCS, save
from recording import Recorder

FUNCTIONS: list[tuple[str, Callable[[float], float], float]] = [
    ("sin(t) / t", lambda t: math.sin(t) / t, 1.0),
    ("(exp(t) - 1) / t", lambda t: (math.exp(t) - 1) / t, 1.0),
    ("(1 - cos t) / t\u00b2", lambda t: (1 - math.cos(t)) / (t * t), 0.5),
]

# A value equal to the limit is drawn here, below the plot, since a log scale has no zero.
FLOOR = 1e-17


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0] if __doc__ else None)
    parser.add_argument("output", nargs="?", type=Path, default=DOCS / "limit_walk.png")
    output: Path = parser.parse_args().output

    figure = Figure(figsize=(11, 4), layout="constrained")
    ax = figure.subplots()
    for index, (name, f, exact) in enumerate(FUNCTIONS):
        recorder = Recorder(f)
        error = abs(orvane.limit(recorder, 0.0).value - exact)
        color = f"C{index}"
        label = f"{name}: {len(recorder.points)} evaluations, result " + (f"off by {error:.0e}" if error else "exact")
        for side, fill in ((-1, color), (1, "white")):
            walk = [(abs(t), max(abs(y - exact), FLOOR)) for t, y in zip(recorder.points, recorder.values) if t * side > 0]
            distances, gaps = zip(*walk)
            ax.loglog(distances, gaps, "o-", color=color, markerfacecolor=fill, markersize=4, linewidth=0.8, label=label if side < 0 else None)
        if error:
            ax.axhline(error, color=color, linestyle=":", linewidth=1)
    ax.invert_xaxis()
    ax.set_xlabel("|t|, distance of the evaluation point from 0")
    ax.set_ylabel("|f(t) - limit|")
    ax.set_ylim(1e-12, 1)
    ax.set_title("limit(f, 0.0): filled points from the left, open from the right, dotted the result's error", fontsize=10)
    ax.grid(True, linewidth=0.4, alpha=0.5)
    ax.legend(fontsize=9, loc="upper right")
    save(figure, output)


if __name__ == "__main__":
    main()
