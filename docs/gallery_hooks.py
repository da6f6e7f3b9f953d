"""How the gallery runs the examples and finds their pictures (named in conf.py)."""

import shutil
from pathlib import Path

from sphinx_gallery.scrapers import figure_rst

# Where the plotting examples write their pictures during the build, in place of docs/*.png.
PICTURES = Path(__file__).resolve().parent.parent / "build" / "docs" / "pictures"


def output_argument(gallery_conf: dict, script_vars: dict) -> list[str]:
    """Each plotting example takes the path of its picture as its argument."""
    script = Path(script_vars["src_file"])
    if script.name.startswith("plot_"):
        PICTURES.mkdir(parents=True, exist_ok=True)
        return [str(PICTURES / f"{script.stem}.png")]
    return []


def written_pictures(block, block_vars: dict, gallery_conf: dict) -> str:
    """Shows the picture an example wrote to the path it was given.

    The examples draw on matplotlib Figure objects, outside pyplot, so the default scraper
    would not see them.
    """
    picture = PICTURES / f"{Path(block_vars['src_file']).stem}.png"
    if not picture.exists():
        return ""
    target = Path(next(block_vars["image_path_iterator"]))
    shutil.move(picture, target)
    return figure_rst([str(target)], gallery_conf["src_dir"])


# The tour, then the precise tier before the fixed rules, as on the start page.
ORDER = [
    "tour.py",
    "plot_precise_integration.py",
    "plot_precise_oscillatory.py",
    "plot_precise_sums.py",
    "plot_cubature_error.py",
    "plot_precise_derivative.py",
    "plot_precise_multivariate.py",
    "plot_precise_limit_walk.py",
    "plot_precise_taylor.py",
    "plot_integration_error.py",
    "plot_limit_walk.py",
    "plot_taylor_polynomials.py",
    "parameter_sweep.py",
]


def example_order(filename: str) -> tuple[int, str]:
    name = Path(filename).name
    return (ORDER.index(name) if name in ORDER else len(ORDER), name)
