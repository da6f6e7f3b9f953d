"""The walk of the precise limit
=============================

The walk of orvane.precise.limit towards three limits, and how far its extrapolation lands.

Each side is sampled at distances shrinking by 2.1 from about 1/2 (at infinity, at points
growing by 2.1 from about 2), and the samples are extrapolated to distance 0. The points show
how far each sample is from the limit; the dotted line of the same colour is how far the
extrapolated value is, the dashed one the error the routine reports. (cos t - 1 + t^2/2)/t^4
loses digits to cancellation as t shrinks, and the walk keeps the estimate from before the
noise; (1 + 1/x)^x at infinity converges like 1/x, and log(2x)/log(x) like 1/log(x), far too
slowly for the samples alone.

    python examples/plot_precise_limit_walk.py [output.png]
"""

import argparse
import math
import warnings
from collections.abc import Callable
from pathlib import Path
from typing import Literal

from matplotlib.figure import Figure

from figures import DOCS, save
from orvane.precise import AccuracyWarning, limit
from recording import Recorder

# name, f, x, direction, exact limit
FUNCTIONS: list[tuple[str, Callable[[float], float], float, Literal["left", "right"], float]] = [
    ("(cos t - 1 + t\u00b2/2)/t\u2074 at 0+", lambda t: (math.cos(t) - 1 + t * t / 2) / t**4, 0.0, "right", 1 / 24),
    ("(1 + 1/x)\u02e3 at \u221e", lambda x: (1 + 1 / x) ** x, math.inf, "left", math.e),
    ("log(2x)/log(x) at \u221e", lambda x: math.log(2 * x) / math.log(x), math.inf, "left", 1.0),
]

# A distance of exactly 0 is drawn here, at the bottom, since a log scale has no zero.
FLOOR = 1e-17


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0] if __doc__ else None)
    parser.add_argument("output", nargs="?", type=Path, default=DOCS / "precise_limit_walk.png")
    output: Path = parser.parse_args().output

    figure = Figure(figsize=(11, 4.2), layout="constrained")
    ax = figure.subplots()
    for index, (name, f, x, direction, exact) in enumerate(FUNCTIONS):
        recorder = Recorder(f)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", AccuracyWarning)
            result = limit(recorder, x, direction)
        color = f"C{index}"
        distances = [1 / abs(t) if math.isinf(x) else abs(t - x) for t in recorder.points]
        gaps = [max(abs(y - exact), FLOOR) for y in recorder.values]
        off = abs(result.value - exact)
        label = f"{name}: {result.evaluations} evaluations, off by {off:.0e}, error {result.error:.0e}"
        ax.loglog(distances, gaps, "o-", color=color, markersize=4, linewidth=0.8, label=label)
        ax.axhline(max(off, FLOOR), color=color, linestyle=":", linewidth=1.2)
        ax.axhline(result.error, color=color, linestyle="--", linewidth=0.8)
    ax.invert_xaxis()
    ax.set_xlabel("distance of the sample from the limit point (1/|x| at infinity)")
    ax.set_ylabel("|sample - limit|")
    ax.set_ylim(1e-17, 1e3)
    ax.set_title("orvane.precise.limit: samples, the extrapolated value's distance (dotted) and its reported error (dashed)",
                 fontsize=10)
    ax.grid(True, linewidth=0.4, alpha=0.5)
    ax.legend(fontsize=9, loc="lower left")
    save(figure, output)


if __name__ == "__main__":
    main()
