"""orvane against the libraries users would pick instead, and against plain Python.

    python bench/run.py                      # about 3 minutes on 2 cores; prints the table
    python bench/run.py --output report.md   # and writes it, with how it was measured, there
    python bench/run.py --update-docs        # ... into docs/benchmarks.md
    python bench/run.py --quick              # about 30 seconds; a smoke run
    python bench/run.py --only quad_vs_scipy limits_vs_mpmath

Every row is a ratio of two costs measured in the same run, in turns, as a
median over repeats: ours divided by the baseline's, so below 1 means orvane
is cheaper.
"""

import argparse
import sys
import time
from pathlib import Path

import compiled_callables
import derivatives_vs_peers
import fixed_cost
import limits_vs_mpmath
import machine
import peak_memory
import per_evaluation
import quad_vs_scipy
import romberg_vs_python
import taylor_vs_peers
from measure import FULL, QUICK
from precise_report import DOCUMENT, with_precise_sections
from report import console_table, markdown_summary, markdown_table

SECTIONS = {
    module.__name__: module
    for module in (
        per_evaluation,
        compiled_callables,
        fixed_cost,
        quad_vs_scipy,
        derivatives_vs_peers,
        limits_vs_mpmath,
        taylor_vs_peers,
        romberg_vs_python,
        peak_memory,
    )
}

def markdown(description, settings, sections, rows):
    lines = ["# Benchmarks", ""]
    lines += [f"- {name}: {value}" for name, value in description]
    lines += [
        f"- medians of {settings.repeats} interleaved repeats, "
        f"each sample at least {settings.sample_seconds * 1e3:g} ms",
        "",
        "Made by `python bench/run.py`. Every ratio is orvane's cost divided by the baseline's,",
        "both measured in the same run in turns (the median, over repeats, of the ratio of two",
        "samples taken back to back): below 1, orvane is cheaper. Costs are medians. Errors are",
        "absolute, against the exact value; evaluations count calls of the function (points, for",
        "vectorised peers).",
        "",
        markdown_summary(rows),
        "",
        markdown_table(rows),
        "",
        "## How each group is measured",
        "",
    ]
    for module in sections:
        lines += [f"### {module.GROUP}", "", module.__doc__.strip(), ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true", help="fewer repeats and evaluations")
    parser.add_argument("--only", nargs="+", choices=SECTIONS, help="run these groups only")
    destination = parser.add_mutually_exclusive_group()
    destination.add_argument("--output", type=Path, help="Markdown file to write the report to")
    destination.add_argument(
        "--update-docs", action="store_true",
        help="write the report to docs/benchmarks.md, keeping the precise tier's sections",
    )
    args = parser.parse_args()
    settings = QUICK if args.quick else FULL

    description = machine.description()
    sections = [SECTIONS[name] for name in args.only or SECTIONS]
    rows = []
    for module in sections:
        start = time.perf_counter()
        print(f"{module.GROUP} ...", file=sys.stderr, flush=True)
        rows += module.rows(settings)
        print(f"  {time.perf_counter() - start:.0f} s", file=sys.stderr, flush=True)

    for name, value in description:
        print(f"{name}: {value}")
    print()
    print(console_table(rows))
    report = markdown(description, settings, sections, rows) + "\n"
    if args.update_docs:
        DOCUMENT.write_text(with_precise_sections(report))
        print(f"\nwritten to {DOCUMENT}")
    elif args.output:
        args.output.parent.mkdir(parents=True, exist_ok=True)
        args.output.write_text(report)
        print(f"\nwritten to {args.output}")


if __name__ == "__main__":
    main()
