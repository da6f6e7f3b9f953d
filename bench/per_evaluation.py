"""Cost of one evaluation inside each rule, against CPython's own C loop.

For each callable f and rule, the floor is the time per element of
``sum(map(f, xs))`` where xs lists the very points the rule evaluates, in its
order: a C loop that calls f and adds its results, with nothing else in the
way. Each rule's time per evaluation is divided by that floor, measured in
turns with it. The order matters to the callee: glibc's sine chooses its
method by the argument's range, and its branches predict a walk along the
interval better than quad's jumps between the ends and middles of intervals
of every size.

quad and romberg are given a tolerance they cannot meet, so they spend their
whole budget (or stop where neighbouring estimates agree to the last bit); on
``x * x``, which Simpson's rule integrates exactly, quad stops after five
evaluations and has no per-evaluation row.
"""

import collections
import math

import numpy

import orvane
from measure import Contender, paired_ratio, time_interleaved
from report import Row, Side

GROUP = "per evaluation"
TARGET = 1.10


def five_line(x):
    y = x * x
    if y > 2.0:
        y -= 1.0
    z = y + 0.5 * x
    return z - 0.25


# name: (callable, its integral over [0, 1])
CALLABLES = {
    "math.sin": (math.sin, 1.0 - math.cos(1.0)),
    "lambda x: x * x": (lambda x: x * x, 1.0 / 3.0),
    "five-line def": (five_line, 1.0 / 3.0),
}

# Callables whose results are not floats, each on one rule: they show whether
# a result type leaves the fast path. sum() adds numpy.float64 through the
# generic number protocol, so their floor drops the results instead of adding.
OTHER_RESULTS = {
    "numpy.sin (numpy.float64)": (numpy.sin, 1.0 - math.cos(1.0)),
    "lambda x: 1 (int)": (lambda x: 1, 1.0),
}


def rule_statements(n):
    """Each rule as a statement of about n evaluations over [0, 1]."""
    romberg_rows = max(n.bit_length(), 2)
    return {
        "trapezoidal": f"trapezoidal(f, 0.0, 1.0, {n})",
        "simpson": f"simpson(f, 0.0, 1.0, {n})",
        "simpson38": f"integrate(f, 0.0, 1.0, 'simpson38', {n})",
        "gauss_legendre": f"gauss_legendre(f, 0.0, 1.0, {n // 5})",
        "romberg": f"romberg(f, 0.0, 1.0, {romberg_rows}, 0.0)",
        "quad": "quad(f, 0.0, 1.0, 1e-300)",
    }


def points_of(stmt, names):
    """The points ``stmt`` evaluates ``names["f"]`` at, in order."""
    points = []
    f = names["f"]

    def recording(x):
        points.append(x)
        return f(x)

    eval(stmt, {**names, "f": recording})
    return points


def row(task, names, rule, stmt, floor_stmt, exact, settings):
    floor = Contender(floor_stmt, floor_stmt, {**names, "xs": points_of(stmt, names)})
    ours = Contender(rule, stmt, names)
    timed_floor, timed_ours = time_interleaved([floor, ours], settings)
    ours_calls = timed_ours.evaluations.calls
    if ours_calls < 10_000:
        return None
    floor_calls = timed_floor.evaluations.calls
    return Row(
        GROUP,
        task,
        Side(rule, timed_ours.seconds / ours_calls, abs(timed_ours.result - exact),
             str(timed_ours.evaluations)),
        Side(floor_stmt, timed_floor.seconds / floor_calls, None, str(timed_floor.evaluations)),
        target=TARGET,
        measured_ratio=paired_ratio(timed_ours.samples, timed_floor.samples)
        * floor_calls / ours_calls,
    )


def rows(settings):
    n = settings.per_evaluation_n
    entries = {entry: getattr(orvane, entry) for entry in orvane.__all__}
    base = {**entries, "collections": collections}
    statements = rule_statements(n)
    found = []
    for name, (f, exact) in CALLABLES.items():
        for rule, stmt in statements.items():
            found.append(row(f"{name}, {rule}", {**base, "f": f}, rule, stmt,
                             "sum(map(f, xs))", exact, settings))
    for name, (f, exact) in OTHER_RESULTS.items():
        found.append(row(f"{name}, simpson", {**base, "f": f}, "simpson", statements["simpson"],
                         "collections.deque(map(f, xs), maxlen=0)", exact, settings))
    return [r for r in found if r is not None]
