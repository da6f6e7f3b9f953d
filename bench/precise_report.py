"""What the precise tier's accuracy benchmarks share: digits, their table, and their place in docs.

Each benchmark of a precise routine (bench/precise_*.py) runs a published problem set against
the peers, prints its table, and with --update-docs writes it into docs/benchmarks.md between
its own markers, leaving the rest of that file as it was.
"""

import argparse
import math
import re
import time
from pathlib import Path

DOCUMENT = Path(__file__).resolve().parent.parent / "docs" / "benchmarks.md"


def correct_digits(value, exact, cap=17.0):
    """-log10 of the relative error (absolute where exact is 0), capped; 0 for a miss or NaN."""
    try:
        value = float(value)
    except (TypeError, ValueError, OverflowError):
        return 0.0
    if math.isnan(value):
        return 0.0
    if value == exact:
        return cap
    scale = abs(exact) if exact != 0 else 1.0
    error = abs(value - exact) / scale
    if not math.isfinite(error):
        return 0.0
    return max(0.0, min(cap, -math.log10(error)))


def per_call(seconds, call):
    """The mean time of one call, over repeated calls filling `seconds` (one call at least)."""
    calls, start = 0, time.perf_counter()
    while True:
        call()
        calls += 1
        elapsed = time.perf_counter() - start
        if elapsed >= seconds:
            return elapsed / calls


def markdown_table(header, rows):
    """A Markdown table: header is a list of column titles, rows lists of cells (str() each)."""
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(str(cell) for cell in row) + " |" for row in rows]
    return "\n".join(lines)


def update_docs(name, markdown, document=DOCUMENT):
    """Put `markdown` between the markers of section `name` in docs/benchmarks.md (appended
    at the end the first time)."""
    begin, end = f"<!-- precise:{name} -->", f"<!-- /precise:{name} -->"
    block = f"{begin}\n{markdown.strip()}\n{end}"
    text = document.read_text() if document.exists() else ""
    pattern = re.compile(re.escape(begin) + ".*?" + re.escape(end), re.DOTALL)
    if pattern.search(text):
        text = pattern.sub(lambda _: block, text)
    else:
        text = text.rstrip("\n") + "\n\n" + block + "\n"
    document.write_text(text)


def command_line(doc, section, make_report, *, verbose=False):
    """A benchmark's command line: print make_report() (make_report(verbose) with --verbose
    offered), and with --update-docs write it as `section` of docs/benchmarks.md."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--update-docs", action="store_true", help="write the section of docs/benchmarks.md")
    if verbose:
        parser.add_argument("--verbose", action="store_true", help="print every problem")
    arguments = parser.parse_args()
    text = make_report(arguments.verbose) if verbose else make_report()
    print(text)
    if arguments.update_docs:
        update_docs(section, text)


def with_precise_sections(report, document=DOCUMENT):
    """`report` followed by every precise section that `document` holds, as they stand: what
    bench/run.py writes when it replaces the rest of docs/benchmarks.md."""
    text = document.read_text() if document.exists() else ""
    sections = re.finditer(r"<!-- precise:(\S+) -->.*?<!-- /precise:\1 -->", text, re.DOTALL)
    return "\n\n".join([report.rstrip("\n"), *(s.group(0) for s in sections)]) + "\n"
