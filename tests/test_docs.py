"""The docs show what the built module does: every ">>>" example of the README and of the
site's pages runs and prints what it shows."""

import doctest
import re
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent
PAGES = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]
EXAMPLES = [page for page in PAGES if re.search(r"^\s*>>> ", page.read_text(encoding="utf-8"), re.MULTILINE)]


# A failure is printed by doctest above the assertion.
@pytest.mark.parametrize("page", EXAMPLES, ids=[page.name for page in EXAMPLES])
def test_examples_print_what_they_show(page):
    result = doctest.testfile(str(page), module_relative=False, optionflags=doctest.ELLIPSIS, raise_on_error=False)
    prompts = re.findall(r"^\s*>>> ", page.read_text(encoding="utf-8"), re.MULTILINE)
    assert result.attempted == len(prompts)
    assert result.failed == 0


def test_readme_and_start_page_have_examples():
    assert {page.name for page in EXAMPLES} >= {"README.md", "index.md"}


def test_readme_shows_every_picture_in_docs():
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    for picture in (ROOT / "docs").glob("*.png"):
        assert f"](docs/{picture.name})" in readme


def test_ci_runs_the_readme_commands_as_written():
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    commands = readme.split("```sh\n", 1)[1].split("```", 1)[0].splitlines()
    ci = (ROOT / ".ci" / "run").read_text(encoding="utf-8").splitlines()
    assert [line for line in ci if line in commands] == commands
