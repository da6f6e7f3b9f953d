"""The version is written once, in pyproject.toml, and reaches the module through the build."""

import tomllib
from pathlib import Path

import _orvane_core
import orvane

PYPROJECT = Path(__file__).resolve().parent.parent / "pyproject.toml"


def test_module_version_is_the_project_version():
    with PYPROJECT.open("rb") as file:
        version = tomllib.load(file)["project"]["version"]
    assert _orvane_core.__version__ == orvane.__version__ == version
