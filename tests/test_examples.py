"""The example scripts run against the built module and draw their pictures."""

import subprocess
import sys
from pathlib import Path

import pytest

pytestmark = pytest.mark.slow  # scripts run in subprocesses

EXAMPLES = Path(__file__).resolve().parent.parent / "examples"
PLOTS = sorted(EXAMPLES.glob("plot_*.py"))


def run(script, *arguments, environment, directory):
    return subprocess.run(
        [sys.executable, str(script), *arguments], cwd=directory, env=environment, capture_output=True, text=True
    )


def test_tour_prints_every_subsystem(subprocess_environment, tmp_path):
    result = run(EXAMPLES / "tour.py", environment=subprocess_environment, directory=tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""
    for heading in ("Derivatives", "Integrals", "Limits", "Taylor expansion", "The precise tier"):
        assert heading in result.stdout


@pytest.mark.parametrize("script", PLOTS, ids=[script.stem for script in PLOTS])
def test_plot_writes_its_picture(subprocess_environment, tmp_path, script):
    pytest.importorskip("matplotlib")
    picture = tmp_path / "picture.png"
    result = run(script, picture, environment=subprocess_environment, directory=tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""
    assert picture.read_bytes().startswith(b"\x89PNG")


def test_parameter_sweep_runs_on_a_process_pool(subprocess_environment, tmp_path):
    result = run(EXAMPLES / "parameter_sweep.py", "200", environment=subprocess_environment, directory=tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""
    assert result.stdout.startswith("200 integrals on ")
