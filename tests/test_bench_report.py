"""bench/run.py --update-docs rewrites docs/benchmarks.md but keeps the precise tier's sections."""

import runpy
from pathlib import Path

BENCH = Path(__file__).resolve().parent.parent / "bench"
precise_report = runpy.run_path(str(BENCH / "precise_report.py"))


def test_report_replaces_the_old_one_and_keeps_every_precise_section(tmp_path):
    document = tmp_path / "benchmarks.md"
    document.write_text("# Benchmarks\n\nold table\n")
    precise_report["update_docs"]("integral", "## integral\n\n| a |\n|---|\n| 1 |", document)
    precise_report["update_docs"]("limit", "## limit\n\ntext", document)
    sections = document.read_text().split("old table\n", 1)[1].strip("\n")

    updated = precise_report["with_precise_sections"]("# Benchmarks\n\nnew table\n", document)
    assert updated == f"# Benchmarks\n\nnew table\n\n{sections}\n"
    document.write_text(updated)
    assert precise_report["with_precise_sections"]("# Benchmarks\n\nnew table\n", document) == updated
