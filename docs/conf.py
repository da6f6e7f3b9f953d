"""The documentation site, built by tools/docs.sh into build/docs/html.

The API pages come from the docstrings of the installed package, the gallery from running the
scripts under examples/, the user guide from the README.
"""

import re
import sys
from pathlib import Path

import orvane
import orvane.precise
from sphinx.util import logging

ROOT = Path(__file__).resolve().parent.parent
# The gallery's hooks are named by module path: Sphinx caches its configuration by pickling.
sys.path.insert(0, str(Path(__file__).resolve().parent))

project = "orvane"
release = version = orvane.__version__
copyright = "the orvane developers"

extensions = [
    "myst_parser",
    "sphinx.ext.autodoc",
    "sphinx.ext.autosummary",
    "sphinx.ext.napoleon",
    "sphinx_gallery.gen_gallery",
]

templates_path = ["_templates"]
# The build generates autosummary's pages into api/generated and the gallery into gallery.
exclude_patterns = ["_templates", "sg_execution_times.rst"]
html_theme = "furo"
html_title = f"orvane {release}"

myst_heading_anchors = 3

autosummary_generate = True
autodoc_member_order = "bysource"
autodoc_default_options = {"members": True, "undoc-members": False}
# The signature of a native class is in its __init__'s docstring.
autoclass_content = "both"
autodoc_inherit_docstrings = False
napoleon_google_docstring = False
napoleon_numpy_docstring = True
napoleon_use_rtype = False

sphinx_gallery_conf = {
    "examples_dirs": str(ROOT / "examples"),
    "gallery_dirs": "gallery",
    # Every script runs; figures.py and recording.py are helpers the plotting scripts import.
    "filename_pattern": r"\.py$",
    "ignore_pattern": r"(figures|recording)\.py$",
    "reset_argv": "gallery_hooks.output_argument",
    "image_scrapers": ("gallery_hooks.written_pictures",),
    "within_subsection_order": "gallery_hooks.example_order",
    "download_all_examples": False,
    "min_reported_time": 1,
}


def check_every_public_name(app, env) -> None:
    """Fails the build (a warning) while a public name of either tier has no entry in the API pages."""
    documented = set(env.get_domain("py").objects)
    missing = [
        f"{module.__name__}.{name}"
        for module in (orvane, orvane.precise)
        for name in module.__all__
        if name != "__version__" and f"{module.__name__}.{name}" not in documented
    ]
    if missing:
        logging.getLogger(__name__).warning("public names without an entry in the API pages: %s", ", ".join(missing))


# |x| for an absolute value; reStructuredText reads it as a substitution.
ABSOLUTE_VALUE = re.compile(r"(?<!\\)\|([^|\s][^|]*)\|(?!_)")
LITERAL = re.compile(r"(``.*?``)")


def escape_absolute_values(app, what, name, obj, options, lines: list[str]) -> None:
    """Docstrings write |x| as in mathematics: shown as it is, bars and all."""
    in_example = False
    for i, line in enumerate(lines):
        in_example = line.lstrip().startswith(">>>") or (in_example and bool(line.strip()))
        if not in_example:
            parts = LITERAL.split(line)
            parts[::2] = [ABSOLUTE_VALUE.sub(r"\\|\1\\|", part) for part in parts[::2]]
            lines[i] = "".join(parts)


# A native property's getter starts its docstring with its signature: "(self: X) -> float".
NATIVE_GETTER = re.compile(r"^\(.*\) -> (.+)$", re.MULTILINE)


def native_property_types(app, what, name, obj, options, lines: list[str]) -> None:
    """States the type of a native class's property, which autodoc cannot read from it."""
    match = isinstance(obj, property) and NATIVE_GETTER.match(getattr(obj.fget, "__doc__", None) or "")
    if match:
        lines[:0] = [f"``{match.group(1)}``, read-only.", ""]


# A native method's signature names self and its class first.
NATIVE_SELF = re.compile(r"^\(self: [\w.]+(, )?")


def native_signatures(app, what, name, obj, options, signature, return_annotation):
    return (signature and NATIVE_SELF.sub("(", signature)), return_annotation


def setup(app) -> None:
    app.connect("autodoc-process-signature", native_signatures)
    app.connect("autodoc-process-docstring", escape_absolute_values)
    app.connect("autodoc-process-docstring", native_property_types)
    app.connect("env-check-consistency", check_every_public_name)
