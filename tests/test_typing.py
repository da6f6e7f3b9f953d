"""The stubs match the built module, type checkers see them through the package, and the examples pass mypy --strict."""

import subprocess
import sys
from pathlib import Path

import pytest

pytest.importorskip("mypy")

pytestmark = pytest.mark.slow  # type checkers in subprocesses

ROOT = Path(__file__).resolve().parent.parent


@pytest.fixture(scope="module")
def mypy(tmp_path_factory, subprocess_environment):
    """Runs ``python -m <module> <arguments>`` in ``directory``, with one mypy cache for the whole module."""
    cache = tmp_path_factory.mktemp("mypy_cache")

    def run(module, *arguments, directory):
        command = [sys.executable, "-m", module, *arguments]
        if module == "mypy":
            command += ["--cache-dir", str(cache)]
        return subprocess.run(command, cwd=directory, env=subprocess_environment, capture_output=True, text=True)

    return run


# stubtest passes silently when it finds no stubs at all; the next tests fail then.
def test_stubs_match_both_modules(mypy, tmp_path):
    result = mypy("mypy.stubtest", "--concise", "_orvane_core", "_orvane_precise", directory=tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr


# Each line that ends in "# error" must be reported, and no other line. The
# wrong calls show that the stubs are in force: were they not found, mypy
# would take every name of the package as Any and report nothing.
CHECKED = """\
import ctypes
import math

import numpy

import _orvane_core
import orvane

cosine = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)(math.cos)
orvane.integrate(cosine, 0, 1, b"gauss", numpy.int64(10))
orvane.derivative(numpy.sin, numpy.float32(1.0), numpy.int64(2), numpy.array(1e-3))
orvane.quad(lambda x: numpy.exp(-x * x), 0.0, 1.0, tol=1e-10)
orvane.limit(lambda t: True, 0.0, "left").confidence + 1.0
orvane.taylor_eval_with_coeffs(numpy.array([1.0, 2.0]), 0.0, 0.5)
series: _orvane_core.PowerSeries = orvane.PowerSeries(range(3), 0)
coefficients: list[float] = series.coefficients
orvane.Direction.Left == orvane.Left
orvane.nth_derivative(math.sin, 1.0, 2.0)  # error
orvane.nth_derivative(math.sin, 1.0, numpy.float64(2.0))  # error
orvane.derivative(None, 1.0)  # error
orvane.derivative(math.sin, "1.0")  # error
orvane.integrate(lambda x: "x", 0.0, 1.0)  # error
orvane.radius_of_convergence("123")  # error
orvane.radius_of_convergence({1.0, 2.0})  # error
orvane.PowerSeries(coefficients=[1.0], center=0.0)  # error
orvane.LimitResult(1.0)  # error
orvane.limit(math.sin, 0.0).value = 1.0  # error
orvane.limit(math.sin, 0.0).exists + ""  # error
orvane.simpson(math.sin, 0.0, 1.0, step=1)  # error
"""


# The precise tier as users call it: a function of a float, a NumPy function with
# vectorized=True, a ctypes function, a lambda; and the mistakes its annotations catch.
CHECKED_PRECISE = """\
import cmath
import ctypes
import math

import numpy
import numpy.typing as npt

from orvane.precise import derivative, integral, limit, taylor


def square(x: float) -> float:
    return x * x


def text(x: float) -> str:
    return "x"


def sines(x: npt.NDArray[numpy.float64]) -> npt.NDArray[numpy.float64]:
    return numpy.sin(x)


sine = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)(math.sin)
derivative(square, 1.0).value + 1.0
derivative(math.sin, 1, 2, direction="left", rtol=1e-8, max_evaluations=100)
integral(numpy.sin, 0.0, 1.0, vectorized=True).error + 1.0
integral(sines, 0.0, math.inf, points=[0.5], vectorized=True)
integral(sine, 0.0, 1.0)
integral(lambda x: x**2, 0.0, 1.0)
limit(lambda t: math.sin(t) / t, 0.0, "right").exists
taylor(math.exp, 0.0, 5).coefficients[0] + 1.0
taylor(square, 0.0)(numpy.linspace(0.0, 1.0))
derivative(cmath.exp, 0.5, 19, analytic=True).value + 1.0
taylor(numpy.exp, 0.0, 20, vectorized=True, analytic=True).radius + 1.0
derivative(text, 1.0)  # error
derivative(cmath.exp, 0.5, analytic=1)  # error
integral(lambda x: "x", 0.0, 1.0)  # error
limit(square, 0.0, "up")  # error
taylor(square, "0")  # error
derivative(square, 1.0, 2.0)  # error
integral(square, 0.0, 1.0, points=["a"])  # error
"""


@pytest.mark.parametrize("checked", [CHECKED, CHECKED_PRECISE], ids=["fixed", "precise"])
def test_stubs_are_in_force_through_the_package(mypy, tmp_path, checked):
    pytest.importorskip("numpy")
    (tmp_path / "checked.py").write_text(checked)
    result = mypy("mypy", "--strict", "--no-error-summary", "checked.py", directory=tmp_path)
    reported = {int(line.split(":")[1]) for line in result.stdout.splitlines() if ": error:" in line}
    expected = {number for number, line in enumerate(checked.splitlines(), 1) if line.endswith("# error")}
    assert reported == expected, result.stdout


def test_examples_and_tools_pass_strict_checking(mypy):
    pytest.importorskip("matplotlib")
    result = mypy("mypy", directory=ROOT)
    assert result.returncode == 0, result.stdout + result.stderr
