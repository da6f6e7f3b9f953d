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


def test_build_requirements_hold_what_an_isolated_build_installs():
    # The README's commands build without isolation from build-requirements.txt; wheels and
    # sdists build in isolation from pyproject.toml. Both must build with the same pins.
    with PYPROJECT.open("rb") as file:
        requires = tomllib.load(file)["build-system"]["requires"]
    lines = (PYPROJECT.parent / "build-requirements.txt").read_text(encoding="utf-8").splitlines()
    assert set(requires) <= {line for line in lines if line and not line.startswith("#")}
