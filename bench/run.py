"""orvane against the libraries users would pick instead, and against plain Python.

    python bench/run.py              # about 3 minutes on 2 cores; writes docs/benchmarks.md
    python bench/run.py --quick      # about 30 seconds; prints the table only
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

DOCUMENT = Path(__file__).resolve().parent.parent / "docs" / "benchmarks.md"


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
    parser.add_argument(
        "--output", type=Path, help=f"Markdown file to write (default {DOCUMENT} for a full run)"
    )
    args = parser.parse_args()
    settings = QUICK if args.quick else FULL
    output = args.output or (None if args.quick or args.only else DOCUMENT)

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
    if output:
        output.parent.mkdir(parents=True, exist_ok=True)
        output.write_text(markdown(description, settings, sections, rows) + "\n")
        print(f"\nwritten to {output}")


if __name__ == "__main__":
    main()
