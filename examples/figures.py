"""Saving the plotting examples' figures as small PNGs for the docs."""

import io
import sys
from pathlib import Path

from matplotlib.figure import Figure
from PIL import Image

DOCS = Path(__file__).resolve().parent.parent / "docs"
# Plots of the benchmarks' problem sets import them from bench/, also when run by the site's build.
BENCH = Path(__file__).resolve().parent.parent / "bench"
if str(BENCH) not in sys.path:
    sys.path.append(str(BENCH))


def save(figure: Figure, output: Path) -> None:
    """Writes ``figure`` with a 64-colour palette: a third of the size, no visible change."""
    buffer = io.BytesIO()
    figure.savefig(buffer, format="png", dpi=80)
    image = Image.open(buffer).convert("RGB").quantize(colors=64, method=Image.Quantize.MEDIANCUT)
    image.save(output, optimize=True)
