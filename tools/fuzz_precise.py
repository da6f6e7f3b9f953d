"""A fuzz of every orvane.precise routine, made to run under tools/sanitize.sh's build.

    python tools/fuzz_precise.py [--calls 100000] [--seed 0] [--routines integral,limit]

Each routine is called ``--calls`` times with a random function (a random expression of
NumPy ufuncs, called point by point or vectorized, or a C function of the math library
through ctypes; of several variables, an expression of a random reduction of x's
coordinates, or a ctypes callback around one) at points drawn towards the edges of the
double range: zeros, subnormals, the largest doubles, infinities, NaN, and magnitudes from
1e-300 to 1e300, with random shapes, bounds, tolerances, orders, weights and budgets. The
routines: integral, derivative, limit, taylor, nsum, integral with a weight (``weighted``)
or a period (``periodic``), cubature, gradient, jacobian, hessian, and derivative at an
array of points (``derivative_at_points``). An outcome is wrong unless it is a result of the routine's
type or the ValueError or TypeError with which it refuses an argument; a crash or a
sanitizer report ends the process, so the call in progress is always written to
``--last-call`` first: rerun it with ``--seed S --start I --calls 1``.

The call is a pure function of (seed, routine, index), so any one is remade alone.
"""

from __future__ import annotations

import argparse
import ctypes
import ctypes.util
import math
import sys
import time
import warnings
from collections import Counter
from collections.abc import Callable
from typing import Any

import numpy as np

from orvane import precise

DOUBLE_TO_DOUBLE = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)
POINTS_TO_DOUBLE = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_int, ctypes.POINTER(ctypes.c_double))
LIBM = ctypes.CDLL(ctypes.util.find_library("m"))
LIBM_FUNCTIONS = ["sin", "cos", "tan", "exp", "log", "sqrt", "cbrt", "tanh", "atan", "erf", "lgamma", "floor", "expm1"]

TINY = 5e-324
EDGES = [
    0.0, -0.0, TINY, -TINY, 2.2250738585072014e-308, 1e-310, 1e-300, 1e-200, 1e-16,
    0.5, 1.0, 2.0, 1e15, 1e16, 2.0**53 + 1, 1e100, 1e300, 1e308, sys.float_info.max,
    math.inf, -math.inf, math.nan,
]  # fmt: skip

UNARY: dict[str, Callable[[Any], Any]] = {
    "sin": np.sin, "exp": np.exp, "log": np.log, "sqrt": np.sqrt, "abs": np.abs, "floor": np.floor,
    "tanh": np.tanh, "arctan": np.arctan, "reciprocal": np.reciprocal, "square": np.square,
    "cbrt": np.cbrt, "sign": np.sign, "log1p": np.log1p, "expm1": np.expm1,
}  # fmt: skip
BINARY: dict[str, Callable[[Any, Any], Any]] = {"+": np.add, "-": np.subtract, "*": np.multiply, "/": np.divide, "hypot": np.hypot, "max": np.maximum}


class Expression:
    """A random expression of x: called on a float or on an array alike."""

    def __init__(self, rng: np.random.Generator, depth: int) -> None:
        self.text, self.evaluate = self._draw(rng, depth)

    def _draw(self, rng: np.random.Generator, depth: int) -> tuple[str, Callable[[Any], Any]]:
        pick = rng.integers(0, 10)
        if depth == 0 or pick < 2:
            if rng.integers(0, 3) == 0:
                c = number(rng)
                return repr(c), lambda x: c
            return "x", lambda x: x
        if pick < 6:
            name = str(rng.choice(list(UNARY)))
            text, inner = self._draw(rng, depth - 1)
            op = UNARY[name]
            return f"{name}({text})", lambda x: op(inner(x))
        name = str(rng.choice(list(BINARY)))
        (ltext, left), (rtext, right) = self._draw(rng, depth - 1), self._draw(rng, depth - 1)
        op2 = BINARY[name]
        return f"{name}({ltext}, {rtext})", lambda x: op2(left(x), right(x))

    def __call__(self, x: Any) -> Any:
        return self.evaluate(x)

    def __repr__(self) -> str:
        return str(self.text)


def number(rng: np.random.Generator) -> float:
    """Mostly an edge of the double range, else a random magnitude and sign."""
    if rng.integers(0, 2) == 0:
        return EDGES[rng.integers(0, len(EDGES))] * (1 if rng.integers(0, 2) else -1)
    return float(rng.choice([-1.0, 1.0]) * 10.0 ** rng.uniform(-300, 300))


def tolerance(rng: np.random.Generator) -> float:
    """Now and then one that is refused."""
    if rng.integers(0, 20) == 0:
        return [math.nan, -1.0, math.inf, 0.0][rng.integers(0, 4)]
    return [1e-300, 1e-16, 1e-12, 1e-8, 1e-3, 0.5][rng.integers(0, 6)]


def function(rng: np.random.Generator) -> tuple[Callable[[Any], Any], bool, str]:
    """(f, vectorized, description)."""
    kind = rng.integers(0, 4)
    if kind == 0:
        name = LIBM_FUNCTIONS[rng.integers(0, len(LIBM_FUNCTIONS))]
        return DOUBLE_TO_DOUBLE((name, LIBM)), False, f"libm {name}"
    expression = Expression(rng, int(rng.integers(1, 5)))
    return expression, kind == 1, f"{expression!r}{' vectorized' if kind == 1 else ''}"


REDUCTIONS: dict[str, Callable[[Any], Any]] = {
    "sum": lambda x: np.sum(x, axis=0), "prod": lambda x: np.prod(x, axis=0), "max": lambda x: np.max(x, axis=0),
    "first": lambda x: x[0], "last": lambda x: x[-1], "norm": lambda x: np.sqrt(np.sum(x * x, axis=0)),
}  # fmt: skip


class PointsExpression:
    """A random expression of a reduction of x's coordinates, x of shape (d,) or (d, k); for a
    function with several values, ``values`` of them stacked, of shape (values,) or (values, k)."""

    def __init__(self, rng: np.random.Generator, values: int | None) -> None:
        self.stacked = values is not None
        self.parts = [
            (str(rng.choice(list(REDUCTIONS))), Expression(rng, int(rng.integers(1, 4)))) for _ in range(values or 1)
        ]

    def __call__(self, x: Any) -> Any:
        # A constant expression still has one value per point.
        values = [np.broadcast_to(expression(REDUCTIONS[name](x)), np.shape(x[0])) for name, expression in self.parts]
        return np.stack(values) if self.stacked else values[0]

    def __repr__(self) -> str:
        return ", ".join(f"{expression!r} of {name}(x)" for name, expression in self.parts)


def points_function(rng: np.random.Generator, values: int | None) -> tuple[Callable[[Any], Any], bool, str]:
    """(f, vectorized, description) for a function of several variables, of one real value
    (``values`` None) or of an array of them."""
    expression = PointsExpression(rng, values)
    kind = rng.integers(0, 4)
    if kind == 0 and values is None:
        # A ctypes callback: its exceptions and results must reach the routine as Python's would.
        callback = POINTS_TO_DOUBLE(lambda n, p: expression(np.array([p[i] for i in range(n)])))
        return callback, False, f"callback {expression!r}"
    return expression, kind == 1, f"{expression!r}{' vectorized' if kind == 1 else ''}"


def point(rng: np.random.Generator, dimension: int) -> list[float]:
    """Mostly ordinary coordinates, now and then an edge of the double range."""
    return [number(rng) if rng.integers(0, 4) == 0 else float(rng.uniform(-3, 3)) for _ in range(dimension)]


def integer(rng: np.random.Generator) -> float:
    """A start or stop of a sum: small, at the edge of the exact integers, or beyond it."""
    return float(rng.choice([0, 1, -1, 7, -1000, 10**6, 2**53, -(2**53), 2**53 + 2, 1e300]))


def draw_call(routine: str, rng: np.random.Generator) -> tuple[Callable[[], Any], str]:
    """(call, description) of one call of ``routine``."""
    several = routine in ("cubature", "gradient", "jacobian", "hessian")
    values = int(rng.integers(1, 4)) if routine == "jacobian" else None
    f, vectorized, text = points_function(rng, values) if several else function(rng)
    # Small budgets keep a call short, and their edges are where the bookkeeping is tested.
    budget = 1 if rng.integers(0, 20) == 0 else int(rng.choice([21, 50, 100, 400]))
    direction = ["both", "left", "right"][rng.integers(0, 3)]
    rtol = tolerance(rng)
    dimension = int(rng.integers(1, 5))
    name = routine
    args: tuple[Any, ...]
    kwargs: dict[str, Any]
    if routine == "integral":
        a, b = number(rng), number(rng)
        kwargs = dict(rtol=rtol, atol=tolerance(rng), max_evaluations=budget * 5, vectorized=vectorized)
        if rng.integers(0, 4) == 0 and math.isfinite(a) and math.isfinite(b) and a != b:
            kwargs["points"] = sorted({float(p) for p in np.linspace(min(a, b), max(a, b), 5)[1:-1]})
        args = (f, a, b)
    elif routine in ("weighted", "periodic"):
        name = "integral"
        a = number(rng)
        b = math.inf if rng.integers(0, 2) == 0 else number(rng)
        kwargs = dict(rtol=rtol, atol=tolerance(rng), max_evaluations=budget * 5, vectorized=vectorized)
        if routine == "weighted":
            kwargs["weight"] = (["cos", "sin", "cauchy"][rng.integers(0, 3)], number(rng))
        else:
            # Mostly one that is accepted, so that the cycles are fuzzed rather than the refusals.
            kwargs["period"] = abs(number(rng)) if rng.integers(0, 4) else number(rng)
        args = (f, a, b)
    elif routine == "derivative":
        args = (f, number(rng), int(rng.integers(0, 8)))
        kwargs = dict(direction=direction, rtol=rtol, max_evaluations=budget, vectorized=vectorized)
    elif routine == "derivative_at_points":
        name = "derivative"
        smallest = 0 if rng.integers(0, 10) == 0 else 1  # now and then an empty array
        shape = tuple(int(size) for size in rng.integers(smallest, 4, size=rng.integers(1, 3)))
        x = np.array(point(rng, int(np.prod(shape)))).reshape(shape)
        args = (f, x, int(rng.integers(0, 6)))
        kwargs = dict(direction=direction, rtol=rtol, max_evaluations=budget * max(x.size, 1), vectorized=vectorized)
    elif routine == "limit":
        args = (f, number(rng), direction)
        kwargs = dict(rtol=rtol, max_evaluations=budget, vectorized=vectorized)
    elif routine == "nsum":
        start = integer(rng)
        stop = math.inf if rng.integers(0, 2) == 0 else start + float(rng.choice([0, 1, 100, 10**5, -3]))
        args = (f, start, stop)
        kwargs = dict(rtol=rtol, atol=tolerance(rng), max_evaluations=budget * 10, vectorized=vectorized)
    elif routine == "cubature":
        args = (f, point(rng, dimension), point(rng, dimension))
        kwargs = dict(rtol=rtol, atol=tolerance(rng), max_evaluations=budget * 50, vectorized=vectorized)
    elif routine in ("gradient", "jacobian", "hessian"):
        args = (f, point(rng, dimension))
        kwargs = dict(rtol=rtol, max_evaluations=budget * dimension * dimension, vectorized=vectorized)
    else:
        args = (f, number(rng), int(rng.integers(1, 40)))
        kwargs = dict(rtol=rtol, max_evaluations=budget * 2, vectorized=vectorized)
    described = f"precise.{name}({text}, {', '.join(map(repr, args[1:]))}, **{kwargs!r})"
    return (lambda: getattr(precise, name)(*args, **kwargs)), described


# In the order that seeds them: a new routine goes at the end, so old calls stay reproducible.
RESULT_TYPES: dict[str, type] = {
    "integral": precise.Estimate,
    "derivative": precise.Estimate,
    "limit": precise.LimitEstimate,
    "taylor": precise.TaylorEstimate,
    "nsum": precise.Estimate,
    "weighted": precise.Estimate,
    "periodic": precise.Estimate,
    "cubature": precise.Estimate,
    "gradient": precise.ArrayEstimate,
    "jacobian": precise.ArrayEstimate,
    "hessian": precise.ArrayEstimate,
    "derivative_at_points": precise.ArrayEstimate,
}


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--calls", type=int, default=100_000)
    parser.add_argument("--start", type=int, default=0)
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--routines", default=",".join(RESULT_TYPES))
    parser.add_argument("--last-call", default="fuzz_precise.last", help="file that holds the call in progress")
    options = parser.parse_args()

    np.seterr(all="ignore")
    warnings.simplefilter("ignore")  # AccuracyWarning is a verdict, not a fault
    wrong = 0
    with open(options.last_call, "w", buffering=1) as last:
        for routine in options.routines.split(","):
            outcomes: Counter[str] = Counter()
            started = time.perf_counter()
            for index in range(options.start, options.start + options.calls):
                rng = np.random.default_rng([options.seed, list(RESULT_TYPES).index(routine), index])
                call, described = draw_call(routine, rng)
                last.seek(0)
                last.write(f"{options.seed} {index} {described}\n")
                last.truncate()
                try:
                    result = call()
                except (ValueError, TypeError) as refused:
                    outcomes[type(refused).__name__] += 1
                    continue
                except Exception as error:  # noqa: BLE001  every other outcome is reported
                    outcomes["wrong"] += 1
                    wrong += 1
                    print(f"seed {options.seed} index {index}: {described}\n  raised {error!r}", flush=True)
                    continue
                if not isinstance(result, RESULT_TYPES[routine]):
                    outcomes["wrong"] += 1
                    wrong += 1
                    print(f"seed {options.seed} index {index}: {described}\n  returned {result!r}", flush=True)
                    continue
                outcomes["converged" if getattr(result, "converged") else "fell short"] += 1
            took = time.perf_counter() - started
            print(f"{routine}: {options.calls} calls in {took:.0f} s: {dict(sorted(outcomes.items()))}", flush=True)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
