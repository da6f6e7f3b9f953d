"""Fixed cost of one call: what a call costs beyond its evaluations.

The function is ``lambda x: x``, the plainest callable there is. Four
statements are timed in turns for each entry: the orvane call; the same
computation in plain Python (the central difference as an inline expression,
quad, limit and taylor as the functions of bench/plain_python.py), with the
same evaluations; the floor, a do-nothing pybind11 function with the same
parameters and result type, compiled from bench/floor_module with the same
pybind11 and flags as orvane; and ``collections.deque(map(f, xs), maxlen=0)``,
whose time per element prices one evaluation.

A fixed cost is the time per call less its evaluations at that price. The
target is the plain Python cost, or the floor where the floor is higher: no
pybind11 entry with those parameters can cost less than the floor.

An evaluation made inside a call costs more than one in that loop over
prepared floats: its argument is a new float, and the call around it has
pushed the loop's code and data out of the caches. So each row is also
measured against the evaluating floor, a twin of the same signature that
makes the same number of evaluations by a bare vectorcall each and does
nothing else: what orvane costs above it is orvane's own.

The rows "first_derivative, <kind>" repeat the first_derivative comparison
with the other kinds of callable users pass (builtins, ufuncs, partials,
instances, types), each cheap to evaluate: what they cost above the floor is
what orvane spends on recognising that kind.
"""

import collections
import functools
import importlib.util
import math
import operator
import statistics
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from pathlib import Path

import numpy
import pybind11

import machine
import orvane
import plain_python
from measure import Contender, error, paired_ratio, time_interleaved
from report import Row, Side, format_cost

GROUP = "fixed cost"

EVALUATING = "pybind11 floor, evaluating"

FLOOR_SOURCE = Path(__file__).resolve().parent / "floor_module"


def identity(x):
    return x


class CallableIdentity:
    def __call__(self, x):
        return x


# entry: (statement, exact result for the identity)
ENTRIES = {
    "first_derivative": ("first_derivative(f, 1.0)", 1.0),
    "quad": ("quad(f, 0.0, 1.0)", 0.5),
    "limit": ("limit(f, 0.0)", 0.0),
    "taylor": ("taylor(f, 0.0)", [0.0, 1.0] + [0.0] * 8),
}

# kind: (callable, its derivative at 1)
KINDS = {
    "math.sin, a builtin": (math.sin, math.cos(1.0)),
    "numpy.positive, a ufunc": (numpy.positive, 1.0),
    "functools.partial(operator.mul, 1.0)": (functools.partial(operator.mul, 1.0), 1.0),
    "(1.0).__mul__, a method-wrapper": ((1.0).__mul__, 1.0),
    "an instance with __call__": (CallableIdentity(), 1.0),
    "float, a type": (float, 1.0),
}


def build_floor_module(directory):
    configure = [
        "cmake", "-S", str(FLOOR_SOURCE), "-B", directory, "-G", "Ninja",
        f"-DCMAKE_BUILD_TYPE={machine.build_type()}",
        f"-Dpybind11_DIR={pybind11.get_cmake_dir()}",
        f"-DPython_EXECUTABLE={sys.executable}",
    ]
    for command in (configure, ["cmake", "--build", directory]):
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(f"building the dispatch floor failed:\n{done.stdout}{done.stderr}")
    path = next(Path(directory).glob("dispatch_floor*.so"))
    found = importlib.util.spec_from_file_location("dispatch_floor", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


@dataclass
class FixedCost:
    side: Side  # its cost is the median fixed cost
    samples: list  # the fixed cost of each repeat


def fixed_costs(f, contenders, exact, settings):
    """A FixedCost per contender; and a note giving the price of one evaluation.

    The first contender is orvane's. Floors compute nothing: their results are
    not compared with ``exact``.
    """
    xs = [i / 1000 for i in range(1000)]
    evaluation = Contender("C loop", "deque(map(f, xs), maxlen=0)",
                           {"f": f, "xs": xs, "deque": collections.deque})
    *timings, timed_evaluation = time_interleaved(contenders + [evaluation], settings)
    prices = [s / len(xs) for s in timed_evaluation.samples]
    costs = []
    for timing in timings:
        calls = timing.evaluations.calls
        if timing.contender.label == EVALUATING and calls != timings[0].evaluations.calls:
            sys.exit(f"the evaluating floor of {timing.contender.stmt} makes {calls} "
                     f"evaluations, orvane {timings[0].evaluations.calls}: "
                     "update bench/floor_module")
        samples = [s - calls * p for s, p in zip(timing.samples, prices, strict=True)]
        computes = not timing.contender.label.startswith("pybind11")
        value_error = error(timing.result, exact) if computes else None
        side = Side(timing.contender.label, statistics.median(samples), value_error,
                    str(timing.evaluations))
        costs.append(FixedCost(side, samples))
    return costs, f"one evaluation {format_cost(statistics.median(prices), 's')}"


def row(task, ours, other, **fields):
    return Row(GROUP, task, ours.side, other.side,
               measured_ratio=paired_ratio(ours.samples, other.samples), **fields)


def floors(entry, stmt, f, floor_module):
    """The do-nothing and the evaluating floor of ``entry``."""
    return [
        Contender("pybind11 floor", stmt, {"f": f, entry: getattr(floor_module, entry)}),
        Contender(EVALUATING, stmt,
                  {"f": f, entry: getattr(floor_module.evaluating, entry)}),
    ]


def entry_rows(entry, stmt, exact, floor_module, settings):
    names = {"f": identity}
    if entry == "first_derivative":
        plain = Contender("inline expression", plain_python.FIRST_DERIVATIVE_INLINE,
                          {**names, "x": 1.0, "h": 1e-06})
    else:
        plain = Contender("plain Python", stmt, {**names, entry: getattr(plain_python, entry)})
    ours = Contender(entry, stmt, {**names, entry: getattr(orvane, entry)})
    contenders = [ours, plain, *floors(entry, stmt, identity, floor_module)]
    (ours, plain, floor, evaluating), note = fixed_costs(identity, contenders, exact, settings)
    task = f"{entry}, lambda x: x"
    if floor.side.cost > plain.side.cost:
        found = [
            row(task, ours, plain, note=f"{note}; plain Python is below the floor"),
            row(task, ours, floor, target=1.0, note=note),
        ]
    else:
        found = [row(task, ours, plain, target=1.0, note=note), row(task, ours, floor, note=note)]
    return found + [row(task, ours, evaluating, note=note)]


def kind_rows(kind, f, exact, floor_module, settings):
    stmt = "first_derivative(f, 1.0)"
    ours = Contender("first_derivative", stmt,
                     {"f": f, "first_derivative": orvane.first_derivative})
    contenders = [ours, *floors("first_derivative", stmt, f, floor_module)]
    (ours, floor, evaluating), note = fixed_costs(f, contenders, exact, settings)
    task = f"first_derivative, {kind}"
    return [row(task, ours, floor, target=1.0, note=note), row(task, ours, evaluating, note=note)]


def rows(settings):
    with tempfile.TemporaryDirectory() as directory:
        floor_module = build_floor_module(directory)
        found = []
        for entry, (stmt, exact) in ENTRIES.items():
            found += entry_rows(entry, stmt, exact, floor_module, settings)
        for kind, (f, exact) in KINDS.items():
            found += kind_rows(kind, f, exact, floor_module, settings)
        return found
