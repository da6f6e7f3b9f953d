"""The docs show what the built module does: the reference is its docstrings, the README's examples run."""

import doctest
import re
import runpy
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def test_reference_is_generated_from_the_current_docstrings():
    reference = runpy.run_path(str(ROOT / "tools" / "make_reference.py"))["reference"]
    assert (ROOT / "docs" / "reference.md").read_text(encoding="utf-8") == reference(), (
        "docs/reference.md is out of date: run python tools/make_reference.py"
    )


# Every ">>>" line of the README is an example that runs, wherever it stands; a failure is
# printed by doctest above the assertion.
def test_readme_examples_print_what_they_show():
    readme = ROOT / "README.md"
    result = doctest.testfile(
        str(readme), module_relative=False, optionflags=doctest.ELLIPSIS, raise_on_error=False
    )
    prompts = re.findall(r"^\s*>>> ", readme.read_text(encoding="utf-8"), re.MULTILINE)
    assert result.attempted == len(prompts) > 0
    assert result.failed == 0


def test_readme_shows_every_picture_in_docs():
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    for picture in (ROOT / "docs").glob("*.png"):
        assert f"](docs/{picture.name})" in readme
