"""Rows of the comparison table, printed on the console and written as Markdown."""

import math
from dataclasses import dataclass

from measure import error, paired_ratio


@dataclass
class Side:
    """One side of a row: what ran, what it cost (seconds or bytes), how close it came."""

    label: str
    cost: float
    error: float | None = None
    evaluations: str = ""


@dataclass
class Row:
    group: str
    task: str
    ours: Side
    baseline: Side
    unit: str = "s"  # "s" for seconds, "B" for bytes
    target: float | None = None  # the ratio ours / baseline must not exceed it
    note: str = ""
    # A result further than this from the exact value misses the target whatever its cost.
    tolerance: float | None = None
    # Measured pairwise (measure.paired_ratio); else the ratio of the two costs.
    measured_ratio: float | None = None

    @property
    def ratio(self):
        if self.measured_ratio is not None:
            return self.measured_ratio
        return self.ours.cost / self.baseline.cost

    @property
    def accurate(self):
        return self.tolerance is None or self.ours.error <= self.tolerance

    @property
    def met(self):
        """Whether the row meets its target; None when it has none."""
        if self.target is None:
            return None
        return self.accurate and self.ratio <= self.target

    @property
    def verdict(self):
        if self.met is None:
            return ""
        outcome = "met" if self.met else "MISSED" if self.accurate else "MISSED (error)"
        return f"<= {self.target:.2f} {outcome}"


def row_from_timings(group, task, ours, baseline, exact, **row_fields):
    """A Row from two measure.Timing results of the same task."""

    def side(timing):
        value_error = None if exact is None else error(timing.result, exact)
        return Side(timing.contender.label, timing.seconds, value_error, str(timing.evaluations))

    return Row(group, task, side(ours), side(baseline),
               measured_ratio=paired_ratio(ours.samples, baseline.samples), **row_fields)


def format_cost(value, unit):
    if unit == "B":
        return f"{value:,.0f} B"
    for scale, name in ((1.0, "s"), (1e-3, "ms"), (1e-6, "us")):
        if abs(value) >= scale:
            return f"{value / scale:.3g} {name}"
    return f"{value / 1e-9:.3g} ns"


def format_error(value):
    if value is None:
        return ""
    if math.isnan(value):
        return "nan"
    return f"{value:.1e}"


COLUMNS = (
    "group", "task", "ours", "cost", "error", "evaluations",
    "baseline", "cost", "error", "evaluations", "ratio", "target", "note",
)


def cells(row):
    return (
        row.group, row.task,
        row.ours.label, format_cost(row.ours.cost, row.unit), format_error(row.ours.error),
        row.ours.evaluations,
        row.baseline.label, format_cost(row.baseline.cost, row.unit),
        format_error(row.baseline.error), row.baseline.evaluations,
        f"{row.ratio:.3g}", row.verdict, row.note,
    )


def console_table(rows):
    table = [COLUMNS] + [cells(r) for r in rows]
    widths = [max(len(line[i]) for line in table) for i in range(len(COLUMNS))]
    lines = ["  ".join(c.ljust(w) for c, w in zip(line, widths, strict=True)).rstrip()
             for line in table]
    lines.insert(1, "  ".join("-" * w for w in widths))
    return "\n".join(lines)


def markdown_table(rows):
    def line(values):
        return "| " + " | ".join(v.replace("|", "\\|") for v in values) + " |"

    lines = [line(COLUMNS), line(["---"] * len(COLUMNS))]
    lines += [line(cells(r)) for r in rows]
    return "\n".join(lines)


def markdown_summary(rows):
    """One line per group: how many rows, the range of their ratios, the targets met."""
    lines = ["| group | rows | ratio, lowest to highest | targets met |", "|---|---|---|---|"]
    for group in dict.fromkeys(r.group for r in rows):
        members = [r for r in rows if r.group == group]
        ratios = [r.ratio for r in members]
        judged = [r for r in members if r.target is not None]
        met = sum(r.met for r in judged)
        targets = f"{met} of {len(judged)}" if judged else "no target"
        spread = f"{min(ratios):.3g} to {max(ratios):.3g}"
        lines.append(f"| {group} | {len(members)} | {spread} | {targets} |")
    return "\n".join(lines)
