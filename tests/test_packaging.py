"""What installing the package brings: the version from pyproject.toml, and everything its
imports need, with no extra."""

import subprocess
import sys
import tomllib
import venv
from pathlib import Path

import pytest

import _orvane_core
import orvane

ROOT = Path(__file__).resolve().parent.parent
PYPROJECT = ROOT / "pyproject.toml"


def test_module_version_is_the_project_version():
    with PYPROJECT.open("rb") as file:
        version = tomllib.load(file)["project"]["version"]
    assert _orvane_core.__version__ == orvane.__version__ == version


def test_build_requirements_hold_what_an_isolated_build_installs():
    # The README's commands build without isolation from build-requirements.txt; wheels and
    # sdists build in isolation from pyproject.toml. Both must build with the same pins.
    with PYPROJECT.open("rb") as file:
        requires = tomllib.load(file)["build-system"]["requires"]
    lines = (ROOT / "build-requirements.txt").read_text(encoding="utf-8").splitlines()
    assert set(requires) <= {line for line in lines if line and not line.startswith("#")}


@pytest.mark.slow
def test_precise_tier_is_imported_on_first_use(subprocess_environment):
    code = """
import sys
import orvane
assert "orvane.precise" not in sys.modules and "numpy" not in sys.modules
assert "precise" in dir(orvane)
assert abs(orvane.precise.integral(abs, -1.0, 1.0).value - 1.0) < 1e-12
assert orvane.precise is sys.modules["orvane.precise"]
"""
    result = subprocess.run([sys.executable, "-c", code], env=subprocess_environment, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr


# One call of each routine of both tiers, and the calls of results that compute.
CALLS = """
import math
import orvane, orvane.precise
from orvane import precise
assert abs(precise.integral(math.exp, 0.0, 1.0).value - (math.e - 1)) < 1e-12
assert abs(precise.derivative(math.sin, 0.0).value - 1.0) < 1e-9
assert abs(precise.limit(lambda t: math.sin(t) / t, 0.0).value - 1.0) < 1e-9
expansion = precise.taylor(math.exp, 0.0, 6)
assert abs(expansion(0.5) - math.exp(0.5)) < 1e-3
assert abs(precise.integral(lambda x: x * x, 0.0, 1.0, vectorized=True).value - 1 / 3) < 1e-12
assert abs(orvane.quad(math.exp, 0.0, 1.0) - (math.e - 1)) < 1e-8
assert abs(orvane.derivative(math.sin, 0.0) - 1.0) < 1e-9
assert orvane.limit(lambda t: math.sin(t) / t, 0.0).exists
assert abs(orvane.taylor_series(math.exp, 0.0)(0.5) - math.exp(0.5)) < 1e-6
"""


@pytest.mark.slow
def test_wheel_with_no_extra_runs_every_tier_in_a_fresh_environment(tmp_path):
    # The wheel comes from the build directory the README's install keeps, so this compiles
    # only what changed since; its dependencies come from the package index.
    pytest.importorskip("scikit_build_core", reason="builds the wheel from build-requirements.txt")
    wheels = tmp_path / "wheels"
    subprocess.run(
        [sys.executable, "-m", "pip", "wheel", "--quiet", "--no-build-isolation", "--no-deps", "--wheel-dir", wheels, ROOT],
        check=True,
    )
    venv.create(tmp_path / "venv", with_pip=True)
    python = tmp_path / "venv" / "bin" / "python"
    subprocess.run([python, "-m", "pip", "install", "--quiet", *wheels.glob("*.whl")], check=True)
    # -I: nothing from this checkout or the environment's variables is importable.
    result = subprocess.run([python, "-I", "-W", "error", "-c", CALLS], cwd=tmp_path, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
