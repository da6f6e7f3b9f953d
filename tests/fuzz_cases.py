"""Calls of every entry with generated arguments, and the outcomes the documentation allows.

``tests/test_fuzz.py`` draws a bounded number of calls per entry; ``tools/fuzz_long.py``
draws a million in a child process. The ``repr`` of a call is Python source that makes the
call again after ``from fuzz_cases import *``.

``judge(call, outcome)`` lists what is wrong with an outcome. What it allows:

- a call the binding layer cannot take (arity, keywords, an argument its conversion
  refuses) raises ``TypeError`` naming the entry, before any evaluation; an argument that
  raises while it is read (a sequence's ``__getitem__``) raises that exception;
- a bad count, step or tolerance raises ``ValueError`` with the documented text, before
  any evaluation (after one for a Taylor step, two for a Richardson step that halves to zero);
- ``None`` as the function raises ``RuntimeError`` "bad_function_call" at its first
  evaluation; a result that is not a number raises ``RuntimeError`` "Unable to cast Python
  instance of type ..."; whatever the function raises reaches the caller as the same object
  with its traceback and chain; no evaluation follows any of these;
- otherwise the documented result type, after the documented number of evaluations, and
  the same result as the entry it is documented to equal; a limit record never says
  ``is_finite`` of a value that is not, nor ``exists`` of a NaN.
"""

import ctypes
import math
import operator
import struct
import traceback

from hypothesis import strategies as st

import _orvane_core as core

try:
    import numpy as np
except ImportError:
    np = None

nan = math.nan
inf = math.inf

INT_MIN = -(2**31)
INT_MAX = 2**31 - 1

# A generated function raises Exhausted at this evaluation, so that a count of 2**31 - 1
# ends in milliseconds; a run that stops there must not have passed its documented count.
BUDGET = 2000

STEP = "Step size h must be positive"
ORDER = "Derivative order must be non-negative"
INTERVALS = "Number of intervals must be positive"
ITERATIONS = "Number of iterations must be positive"
TOLERANCE = "Tolerance must be positive"
TERMS = "Number of terms must be positive"
UNKNOWN_METHOD = "Unknown integration method: "
NO_LIMIT = "Limit does not exist"
BAD_CALL = "bad_function_call"
CAST = "Unable to cast Python instance of type "


# --- Hostile objects -------------------------------------------------------------------------


class Exhausted(Exception):
    """Raised by a generated function past its budget of evaluations."""


class Interrupt(BaseException):
    """A BaseException of the caller's own, like KeyboardInterrupt."""


ERRORS = {
    error.__name__: error
    for error in (ValueError, ZeroDivisionError, ArithmeticError, KeyboardInterrupt, SystemExit, GeneratorExit, Interrupt)
}


class Answers:
    """A number protocol method returns ``result``, or raises it when it is an exception class."""

    def __init__(self, result):
        self.result = result

    def answer(self, method):
        if isinstance(self.result, type):
            raise self.result(f"from {method}")
        return self.result

    def __repr__(self):
        return f"{type(self).__name__}({source(self.result)})"


class Floaty(Answers):
    def __float__(self):
        return self.answer("__float__")


class Indexy(Answers):
    def __index__(self):
        return self.answer("__index__")


class Inty:
    """Only ``int()`` takes it, through ``__int__``."""

    def __init__(self, result):
        self.result = result

    def __int__(self):
        return self.result

    def __repr__(self):
        return f"Inty({self.result!r})"


class Opaque:
    """No conversion takes it."""

    def __repr__(self):
        return "Opaque()"


class Seq:
    """A sequence of ``items`` whose ``__getitem__`` raises ``error`` at index ``fail_at``."""

    def __init__(self, items, fail_at=None, error="ValueError"):
        self.items, self.fail_at, self.error = items, fail_at, error

    def __len__(self):
        return len(self.items)

    def __getitem__(self, i):
        if i == self.fail_at:
            raise ERRORS[self.error](f"item {i}")
        return self.items[i]

    def __repr__(self):
        return f"Seq({source(self.items)}, {self.fail_at!r}, {self.error!r})"


# --- What each parameter kind makes of a value ------------------------------------------------

REFUSED = "refused"


def as_float(v):
    """A float parameter: floats, ints that fit a double, ``__float__`` giving a float, ``__index__``."""
    if isinstance(v, float):
        return float(v)
    if isinstance(v, (str, bytes, bytearray, complex)) or v is None:
        return REFUSED
    kind = type(v)
    try:
        if hasattr(kind, "__float__"):
            result = kind.__float__(v)
            return result if type(result) is float else REFUSED
        if hasattr(kind, "__index__"):
            return float(operator.index(v))
    except BaseException:
        # Even a KeyboardInterrupt from __float__ only makes the argument unfit.
        pass
    return REFUSED


def as_int(v):
    """An int parameter: no float, ``__index__``, else ``int()`` by number protocol; 32 bits."""
    if isinstance(v, (float, str, bytes, bytearray)) or v is None:
        return REFUSED
    try:
        i = operator.index(v)
    except BaseException:
        if not hasattr(type(v), "__int__"):
            return REFUSED
        try:
            i = int(v)
        except BaseException:
            return REFUSED
    return i if INT_MIN <= i <= INT_MAX else REFUSED


def as_text(v):
    """A str parameter, as the bytes the core sees."""
    if isinstance(v, str):
        try:
            return v.encode()
        except UnicodeEncodeError:
            return REFUSED
    return bytes(v) if isinstance(v, (bytes, bytearray)) else REFUSED


class Raised:
    """A conversion that raises the argument's own exception."""

    def __init__(self, error):
        self.error = error


def as_list(v):
    """A List[float] parameter: any sequence but str and bytes, read by index up to its
    length and stopping at the first item that is no float."""
    if isinstance(v, (str, bytes)) or not ctypes.pythonapi.PySequence_Check(ctypes.py_object(v)):
        return REFUSED
    values = []
    try:
        for i in range(len(v)):
            value = as_float(v[i])
            if value is REFUSED:
                return REFUSED
            values.append(value)
    except BaseException as error:
        return Raised(error)
    return values


def as_callable(v):
    return v if v is None or callable(v) else REFUSED


CONVERT = {"callable": as_callable, "float": as_float, "int": as_int, "text": as_text, "list": as_list}


# --- The generated function ------------------------------------------------------------------

SHAPES = {
    "square": lambda x: x * x,
    "identity": lambda x: x,
    "reciprocal": lambda x: 1.0 / x,
    "step": lambda x: 1.0 if x > 0 else -1.0,
    "sine": math.sin,
    "nan_near_zero": lambda x: nan if abs(x) < 1e-3 else x,
    "huge": lambda x: 1e308 * (x + 2.0),
}

# How a value is handed back; the last group is never a number.
FORMS = {
    "float": lambda v: v,
    "int": int,
    "bool": lambda v: v > 0,
    "floaty": Floaty,
    "indexy": lambda v: Indexy(int(v)),
    "str": str,
    "none": lambda v: None,
    "complex": lambda v: complex(v, 1.0),
    "list": lambda v: [v],
    "raising_floaty": lambda v: Floaty(ValueError),
}
if np is not None:
    FORMS.update({"float64": np.float64, "float32": np.float32, "int64": np.int64, "bool_": lambda v: np.bool_(v > 0)})


class Fn:
    """A function of one float. Its value is ``shape(x)`` handed back in ``form``. At
    evaluation ``fail_at`` it raises a fresh ``error`` (chained to a KeyError as its cause or
    its context when ``chain`` says so), at ``bad_at`` it returns a string, and past BUDGET
    it raises Exhausted. It remembers what ended a call, and counts evaluations after that."""

    def __init__(self, shape="square", form="float", fail_at=None, error="ValueError", chain=None, bad_at=None, constant=1.0):
        self.shape, self.form, self.fail_at, self.error = shape, form, fail_at, error
        self.chain, self.bad_at, self.constant = chain, bad_at, constant
        self.calls = 0
        self.late = 0
        self.ended = None  # ("raised", exception) or ("returned", object)
        self.chained = None

    def fresh(self):
        return Fn(self.shape, self.form, self.fail_at, self.error, self.chain, self.bad_at, self.constant)

    def __call__(self, x):
        self.calls += 1
        if self.ended is not None:
            self.late += 1
        try:
            if self.calls > BUDGET:
                raise Exhausted
            if self.calls == self.fail_at:
                self._raise(ERRORS[self.error](f"evaluation {self.calls}"))
            value = self.constant if self.shape == "constant" else SHAPES[self.shape](x)
            result = FORMS[self.form](value)
        except BaseException as error:
            self.ended = ("raised", error)
            raise
        if self.calls == self.bad_at:
            result = f"evaluation {self.calls}"
        if as_float(result) is REFUSED:
            self.ended = ("returned", result)
        return result

    def _raise(self, error):
        self.chained = KeyError("chained")
        if self.chain == "cause":
            raise error from self.chained
        if self.chain == "context":
            try:
                raise self.chained
            except KeyError:
                raise error
        raise error

    def __repr__(self):
        fields = ["shape", "form", "fail_at", "error", "chain", "bad_at", "constant"]
        defaults = Fn()
        changed = [f"{name}={source(getattr(self, name))}" for name in fields if getattr(self, name) != getattr(defaults, name)]
        return f"Fn({', '.join(changed)})"


# --- Entries ---------------------------------------------------------------------------------

F, X, I, S, L = "callable", "float", "int", "text", "list"

# Parameters in order: (name, kind, default).
ENTRIES = {
    "derivative": [("f", F), ("x", X), ("n", I, 1), ("h", X, 1e-06)],
    "first_derivative": [("f", F), ("x", X), ("h", X, 1e-06)],
    "second_derivative": [("f", F), ("x", X), ("h", X, 0.0001)],
    "nth_derivative": [("f", F), ("x", X), ("n", I), ("h", X, 0.001)],
    "forward_difference": [("f", F), ("x", X), ("h", X, 1e-06)],
    "backward_difference": [("f", F), ("x", X), ("h", X, 1e-06)],
    "derivative_richardson": [("f", F), ("x", X), ("h", X, 0.0001)],
    "integrate": [("f", F), ("a", X), ("b", X), ("method", S, "simpson"), ("n", I, 1000)],
    "quad": [("f", F), ("a", X), ("b", X), ("tol", X, 1e-08), ("max_depth", I, 50)],
    "trapezoidal": [("f", F), ("a", X), ("b", X), ("n", I, 1000)],
    "simpson": [("f", F), ("a", X), ("b", X), ("n", I, 1000)],
    "romberg": [("f", F), ("a", X), ("b", X), ("max_iter", I, 20), ("tol", X, 1e-10)],
    "gauss_legendre": [("f", F), ("a", X), ("b", X), ("n", I, 100)],
    "limit": [("f", F), ("x", X), ("direction", S, "both"), ("tol", X, 1e-10)],
    "limit_inf": [("f", F), ("direction", S, "positive"), ("tol", X, 1e-08)],
    "limit_value": [("f", F), ("x", X), ("direction", S, "both"), ("tol", X, 1e-10)],
    "taylor": [("f", F), ("a", X), ("n", I, 10), ("h", X, 0.001)],
    "maclaurin": [("f", F), ("n", I, 10), ("h", X, 0.001)],
    "taylor_eval": [("f", F), ("a", X), ("x", X), ("n", I, 10), ("h", X, 0.001)],
    "taylor_eval_with_coeffs": [("coefficients", L), ("a", X), ("x", X)],
    "taylor_error": [("f", F), ("a", X), ("x", X), ("n", I, 10), ("h", X, 0.001)],
    "radius_of_convergence": [("coefficients", L)],
    "taylor_series": [("f", F), ("a", X), ("n", I, 10), ("h", X, 0.001)],
    "PowerSeries": [("coefficients", L), ("center", X)],
    "LimitResult": [],
}
POSITIONAL_ONLY = {"PowerSeries"}

METHODS = {
    b"simpson": "simpson",
    b"simps": "simpson",
    b"trapezoidal": "trapezoidal",
    b"trapz": "trapezoidal",
    b"simpson38": "simpson38",
    b"gauss": "gauss_legendre",
    b"gauss_legendre": "gauss_legendre",
    b"romberg": "romberg",
}
LEFT, RIGHT = {b"-", b"left", b"Left"}, {b"+", b"right", b"Right"}
TAYLOR_LIKE = {"taylor", "maclaurin", "taylor_eval", "taylor_series"}


def _step(h):
    return (STEP, 0) if h <= 0 else None


def _count(n):
    return (INTERVALS, 0) if n <= 0 else None


def _rows(n):
    return (ITERATIONS, 0) if n <= 0 else None


def refusal(entry, v):
    """(message, evaluations before it) of the ValueError these converted arguments raise, or None."""
    n, h = v.get("n"), v.get("h")
    if entry == "derivative_richardson" and h > 0.0 and h * 0.5 <= 0.0:
        # The smallest step halves to zero: the second difference refuses it.
        return (STEP, 2)
    if entry in ("first_derivative", "second_derivative", "forward_difference", "backward_difference", "derivative_richardson"):
        return _step(h)
    if entry == "derivative" and n in (1, 2):
        return _step(h)
    if entry in ("derivative", "nth_derivative"):
        return (ORDER, 0) if n < 0 else None if n == 0 else _step(h)
    if entry == "integrate":
        rule = METHODS.get(v["method"])
        if rule is None:
            return (UNKNOWN_METHOD + v["method"].decode(errors="backslashreplace"), 0)
        return _rows(n) if rule == "romberg" else _count(n)
    if entry in ("trapezoidal", "simpson", "gauss_legendre"):
        return _count(n)
    if entry == "romberg":
        return _rows(v["max_iter"])
    if entry == "quad":
        return None if v["tol"] > 0 else (TOLERANCE, 0)
    if entry in TAYLOR_LIKE:
        if n < 1:
            return (TERMS, 0)
        return (STEP, 1) if n >= 2 and h <= 0 else None
    if entry == "taylor_error":
        if n <= -2 or n == INT_MAX:
            return (ORDER, 0)
        return _step(h) if n >= 0 else None
    return None


ROMBERG_ROWS = 21


def _romberg_counts(rows):
    return {2**i + 1 for i in range(min(rows, ROMBERG_ROWS))}


def _rule_counts(rule, n):
    return {
        "trapezoidal": {n + 1},
        "simpson": {n + n % 2 + 1},
        "simpson38": {max(3 * (n // 3), 3) + 1},
        "gauss_legendre": {5 * n},
        "romberg": _romberg_counts(n),
    }[rule]


def evaluations(entry, v):
    """The numbers of evaluations a completed call may make (a range or a set)."""
    n = v.get("n")
    fixed = {"first_derivative": 2, "forward_difference": 2, "backward_difference": 2, "second_derivative": 3, "derivative_richardson": 4, "limit_inf": 20}
    if entry in fixed:
        return {fixed[entry]}
    if entry == "derivative":
        return {{0: 1, 1: 2, 2: 3}.get(n, n + 1)}
    if entry == "nth_derivative":
        return {1 if n == 0 else n + 1}
    if entry in ("trapezoidal", "simpson", "gauss_legendre"):
        return _rule_counts(entry, n)
    if entry == "integrate":
        return _rule_counts(METHODS[v["method"]], n)
    if entry == "romberg":
        return _romberg_counts(v["max_iter"])
    if entry == "quad":
        # The budget, then at most five for each interval still pending, one per level.
        return {3} if v["max_depth"] <= 0 else range(5, 2_000_000 + 5 * 2201 + 1)
    if entry in ("limit", "limit_value"):
        one_side = v["direction"] in LEFT or v["direction"] in RIGHT
        return range(1, 31) if one_side else range(2, 61)
    if entry in TAYLOR_LIKE:
        return {n * (n + 1) // 2}
    if entry == "taylor_error":
        return {11 * (n + 2)}
    return {0}


def equivalent(entry, v, f):
    """The call that the documentation says gives the same result, with f in place of the function."""
    if entry == "derivative":
        n = v["n"]
        if n == 1:
            return lambda: core.first_derivative(f, v["x"], v["h"])
        if n == 2:
            return lambda: core.second_derivative(f, v["x"], v["h"])
        return lambda: core.nth_derivative(f, v["x"], n, v["h"])
    if entry == "integrate":
        rule = METHODS[v["method"]]
        if rule == "romberg":
            return lambda: core.romberg(f, v["a"], v["b"], v["n"], 1e-10)
        if rule != "simpson38":
            return lambda: getattr(core, rule)(f, v["a"], v["b"], v["n"])
    if entry == "maclaurin":
        return lambda: core.taylor(f, 0.0, v["n"], v["h"])
    if entry == "taylor_eval":
        return lambda: core.taylor_eval_with_coeffs(core.taylor(f, v["a"], v["n"], v["h"]), v["a"], v["x"])
    if entry == "taylor_series":
        return lambda: core.PowerSeries(core.taylor(f, v["a"], v["n"], v["h"]), v["a"])
    if entry == "limit_value":
        return lambda: core.limit(f, v["x"], v["direction"], v["tol"])
    return None


# --- A call and its judge --------------------------------------------------------------------


class Call:
    def __init__(self, entry, args, kwargs, then=None):
        self.entry, self.args, self.kwargs, self.then = entry, args, kwargs, then

    def run(self):
        """("returned", value) or ("raised", exception)."""
        try:
            return ("returned", getattr(core, self.entry)(*self.args, **self.kwargs))
        except BaseException as error:
            return ("raised", error)

    def functions(self):
        return [fn for fn in map(fn_of, (*self.args, *self.kwargs.values())) if fn is not None]

    def __repr__(self):
        parts = [source(a) for a in self.args] + [f"{k}={source(a)}" for k, a in self.kwargs.items()]
        text = f"core.{self.entry}({', '.join(parts)})"
        return text if self.then is None else f"{text}({source(self.then)})"


def fn_of(v):
    """The Fn that v is or is a bound method of, else None."""
    v = getattr(v, "__self__", v)
    return v if isinstance(v, Fn) else None


def source(v):
    """Python source for a generated value."""
    if fn_of(v) is not None and v is not fn_of(v):
        return f"{source(v.__self__)}.__call__"
    if isinstance(v, complex):
        return f"complex({source(v.real)}, {source(v.imag)})"
    if np is not None and isinstance(v, np.ndarray):
        return f"np.array({source(v.tolist())}, dtype=np.{v.dtype})"
    if isinstance(v, list):
        return "[" + ", ".join(map(source, v)) + "]"
    if isinstance(v, tuple):
        return "(" + "".join(source(x) + ", " for x in v) + ")"
    if isinstance(v, type):
        return v.__name__
    return repr(v)


def same(a, b):
    """Equal as results: floats bit for bit, lists item by item, records field by field."""
    if isinstance(a, float) and isinstance(b, float):
        return struct.pack("<d", a) == struct.pack("<d", b)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(map(same, a, b))
    if isinstance(a, core.LimitResult) and isinstance(b, core.LimitResult):
        return same(a.value, b.value) and (a.exists, a.is_finite) == (b.exists, b.is_finite) and same(a.confidence, b.confidence)
    if isinstance(a, core.PowerSeries) and isinstance(b, core.PowerSeries):
        return same(a.coefficients, b.coefficients) and same(a.center, b.center)
    return False


def bind(entry, args, kwargs):
    """Argument per parameter (defaults filled in), or None when the call shape is wrong."""
    params = ENTRIES[entry]
    if len(args) > len(params):
        return None
    bound = dict(zip(range(len(args)), args))
    names = {} if entry in POSITIONAL_ONLY else {p[0]: i for i, p in enumerate(params)}
    for name, value in kwargs.items():
        if name not in names or names[name] in bound:
            return None
        bound[names[name]] = value
    values = []
    for i, param in enumerate(params):
        if i in bound:
            values.append(bound[i])
        elif len(param) == 3:
            values.append(param[2])
        else:
            return None
    return values


def general(value):
    """%g as the text forms write it: nan whatever the sign."""
    return "nan" if math.isnan(value) else "%g" % value


def judge(call, outcome):
    """What is wrong with ``outcome`` of ``call``; an empty list when it is documented."""
    problems = []
    kind, got = outcome
    fns = call.functions()

    def expect_error(error_type, message=None, prefix=None):
        if kind != "raised" or type(got) is not error_type:
            problems.append(f"expected {error_type.__name__}, got {kind} {got!r}")
        elif message is not None and str(got) != message:
            problems.append(f"expected message {message!r}, got {str(got)!r}")
        elif prefix is not None and not str(got).startswith(prefix):
            problems.append(f"expected message starting {prefix!r}, got {str(got)!r}")

    def expect_no_evaluation():
        if any(fn.calls for fn in fns):
            problems.append(f"evaluated {[fn.calls for fn in fns]} times before refusing")

    entry = call.entry
    if entry == "LimitResult":
        expect_error(TypeError)
        return problems
    values = bind(entry, call.args, call.kwargs)
    name = "__init__" if entry == "PowerSeries" else entry
    if values is None:
        expect_error(TypeError, prefix=f"{name}(): incompatible")
        expect_no_evaluation()
        return problems
    converted = {}
    for param, value in zip(ENTRIES[entry], values):
        c = CONVERT[param[1]](value)
        if isinstance(c, Raised):
            if kind != "raised" or type(got) is not type(c.error) or str(got) != str(c.error):
                problems.append(f"expected the argument's own {c.error!r}, got {kind} {got!r}")
            expect_no_evaluation()
            return problems
        if c is REFUSED:
            expect_error(TypeError, prefix=f"{name}(): incompatible")
            expect_no_evaluation()
            return problems
        converted[param[0]] = c
    if entry == "PowerSeries":
        return _judge_series(call, outcome, converted["coefficients"], converted["center"])

    f = converted.get("f")
    fn = fn_of(f)
    refused = refusal(entry, converted)
    if refused is not None and refused[1] == 0:
        expect_error(ValueError, refused[0])
        expect_no_evaluation()
        return problems
    allowed = evaluations(entry, converted)
    if f is None and "f" in converted:
        expect_error(RuntimeError, BAD_CALL)
        return problems
    if fn is not None and fn.ended is not None:
        return problems + _judge_end(fn, outcome, allowed)
    if refused is not None:
        expect_error(ValueError, refused[0])
        if fn is not None and fn.calls != refused[1]:
            problems.append(f"refused after {fn.calls} evaluations, not {refused[1]}")
        return problems
    if kind == "raised" and entry == "limit_value" and type(got) is RuntimeError and str(got) == NO_LIMIT:
        reference = core.limit(fn.fresh(), converted["x"], converted["direction"], converted["tol"])
        if reference.exists:
            problems.append(f"limit_value found no limit where limit found {reference!r}")
        return problems
    if kind == "raised":
        problems.append(f"unexpected {got!r}")
        return problems
    problems += _judge_result(entry, got, converted)
    if fn is not None and fn.calls not in allowed:
        problems.append(f"{fn.calls} evaluations, documented {_describe(allowed)}")
    other = equivalent(entry, converted, fn.fresh() if fn is not None else f)
    if other is not None:
        expected = other()
        if entry == "limit_value":
            if not expected.exists:
                problems.append(f"limit_value returned where limit found none: {expected!r}")
            expected = expected.value
        if not same(got, expected):
            problems.append(f"result {got!r} differs from its documented equal {expected!r}")
    return problems


def _describe(allowed):
    return f"{min(allowed)}..{max(allowed)}" if isinstance(allowed, range) else sorted(allowed)


def _judge_end(f, outcome, allowed):
    kind, got = outcome
    how, what = f.ended
    problems = []
    if f.late:
        problems.append(f"{f.late} evaluations after the function failed")
    if how == "raised":
        if kind != "raised" or got is not what:
            problems.append(f"the function raised {what!r}, the call gave {kind} {got!r}")
        elif not any(frame.f_code is Fn.__call__.__code__ for frame, _ in traceback.walk_tb(got.__traceback__)):
            problems.append("traceback lost the function's frame")
        elif f.chain == "cause" and got.__cause__ is not f.chained:
            problems.append("__cause__ lost")
        elif f.chain == "context" and got.__context__ is not f.chained:
            problems.append("__context__ lost")
        if f.calls > max(allowed):
            problems.append(f"{f.calls} evaluations, documented {_describe(allowed)}")
    else:
        message = CAST + str(type(what))
        if kind != "raised" or type(got) is not RuntimeError or not str(got).startswith(message):
            problems.append(f"the function returned {what!r}, the call gave {kind} {got!r}")
    return problems


def _judge_result(entry, got, converted):
    if entry in ("limit", "limit_inf"):
        if type(got) is not core.LimitResult:
            return [f"{got!r} is not a LimitResult"]
        problems = []
        if not (type(got.value) is float and type(got.confidence) is float and type(got.exists) is bool and type(got.is_finite) is bool):
            problems.append(f"field types of {got!r}")
        elif not (got.confidence <= 1.0 and (got.confidence >= 0.0 or converted["tol"] < 0.0)):
            # A negative tolerance may give a negative confidence.
            problems.append(f"confidence {got.confidence!r} outside [0, 1]")
        elif (got.is_finite and not math.isfinite(got.value)) or (got.exists and math.isnan(got.value)):
            problems.append(f"{got!r} contradicts itself")
        elif repr(got) != (
            f"LimitResult(value={general(got.value)}, exists={got.exists}, "
            f"is_finite={got.is_finite}, confidence={general(got.confidence)})"
        ):
            problems.append(f"text form {got!r}")
        return problems
    if entry in ("taylor", "maclaurin"):
        if type(got) is not list or len(got) != converted["n"] or any(type(c) is not float for c in got):
            return [f"{got!r} is not a list of {converted['n']} floats"]
        return []
    if entry == "taylor_series":
        if type(got) is not core.PowerSeries or len(got.coefficients) != converted["n"] or not same(got.center, converted["a"]):
            return [f"{got!r} is not the series of {converted['n']} terms about {converted['a']!r}"]
        return []
    if type(got) is not float:
        return [f"{got!r} is not a float"]
    if entry == "radius_of_convergence" and not got >= 0.0:
        return [f"radius {got!r} is negative or NaN"]
    return []


def _judge_series(call, outcome, coefficients, center):
    kind, got = outcome
    if kind != "returned" or type(got) is not core.PowerSeries:
        return [f"PowerSeries construction gave {kind} {got!r}"]
    problems = []
    if not same(got.coefficients, coefficients) or not same(got.center, center):
        problems.append(f"{got.coefficients!r} about {got.center!r} after construction from {coefficients!r}, {center!r}")
    if got.coefficients is got.coefficients:
        problems.append("coefficients is not a fresh list")
    if repr(got) != f"PowerSeries(center={general(center)}, terms={len(coefficients)})":
        problems.append(f"text form {got!r}")
    x = as_float(call.then)
    try:
        value = ("returned", got(call.then))
    except BaseException as error:
        value = ("raised", error)
    if x is REFUSED:
        if value[0] != "raised" or type(value[1]) is not TypeError:
            problems.append(f"calling with {call.then!r} gave {value!r}")
    elif value[0] != "returned" or not same(value[1], core.taylor_eval_with_coeffs(coefficients, center, x)):
        problems.append(f"calling at {x!r} gave {value!r}")
    return problems


# --- Strategies ------------------------------------------------------------------------------


@st.composite
def mostly(draw, usual, unusual, one_in):
    """``usual``, but ``unusual`` once in ``one_in`` draws (shrinking towards ``usual``)."""
    return draw(unusual if draw(st.integers(1, one_in)) == one_in else usual)


floats = st.floats() | st.sampled_from([0.0, -0.0, 5e-324, -5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, nan, inf, -inf])
ints = mostly(st.integers(-3, 40), st.sampled_from([INT_MAX, INT_MAX + 1, INT_MIN, INT_MIN - 1, 2**63, 2**1024, -(2**1024)]), 6)
texts = st.text(max_size=10) | st.binary(max_size=6).map(lambda b: b if len(b) % 2 else bytearray(b))
NAMES = sorted({m.decode() for m in METHODS} | {"both", "left", "-", "Right", "+", "positive", "negative", "-inf"})


def _numpy_scalars():
    if np is None:
        return st.nothing()
    return st.one_of(
        floats.map(np.float64),
        st.floats(width=32).map(np.float32),
        st.integers(-(2**63), 2**63 - 1).map(np.int64),
        st.booleans().map(np.bool_),
    )


objects = st.one_of(
    st.builds(Floaty, floats | st.sampled_from([ValueError, KeyboardInterrupt, "2.0", 2])),
    st.builds(Indexy, ints | st.sampled_from([ValueError, "3", 2.0])),
    st.builds(Inty, ints),
    st.just(Opaque()),
    st.sets(st.integers(0, 3), max_size=2),
    st.dictionaries(st.integers(0, 3), floats, max_size=2),
    _numpy_scalars(),
)


def _sequences(items):
    base = st.lists(items, max_size=12)
    arrays = st.nothing() if np is None else st.lists(floats, max_size=8).map(np.array)
    return st.one_of(
        base,
        base.map(tuple),
        st.builds(range, st.integers(-5, 5), st.integers(-5, 12)),
        st.builds(Seq, base, st.none() | st.integers(0, 12), st.sampled_from(list(ERRORS))),
        arrays,
    )


sequences = mostly(_sequences(floats | st.integers(-5, 5)), _sequences(floats | st.none() | st.just("1.0") | objects), 4)


def _sometimes(values):
    return mostly(st.none(), values, 3)


fns = st.builds(
    Fn,
    shape=st.sampled_from([*SHAPES, "constant"]),
    form=mostly(st.sampled_from(list(FORMS)[:5]), st.sampled_from(list(FORMS)), 4),
    fail_at=_sometimes(st.integers(1, 70)),
    error=st.sampled_from(list(ERRORS)),
    chain=st.sampled_from([None, "cause", "context"]),
    bad_at=_sometimes(st.integers(1, 70)),
    constant=floats,
)
callables = mostly(fns | fns.map(lambda fn: fn.__call__), st.none(), 8)

anything = st.one_of(floats, ints, st.booleans(), texts, st.none(), st.complex_numbers(), objects, sequences, callables)

OWN = {
    F: callables,
    X: floats | st.integers(-10, 10),
    I: ints,
    S: mostly(st.sampled_from(NAMES), texts, 4),
    L: sequences,
}
ARGUMENT = {kind: mostly(own, anything, 10) for kind, own in OWN.items()}


@st.composite
def calls(draw, entry):
    """A call of ``entry``: mostly arguments of the parameter's own kind, by position then by
    keyword in any order; sometimes one of any kind, a parameter left out, an unknown keyword,
    a parameter given twice or one argument too many."""
    params = ENTRIES[entry]
    values = [draw(ARGUMENT[p[1]]) for p in params]
    supplied = [draw(st.booleans()) if len(p) == 3 else draw(st.integers(0, 19)) > 0 for p in params]
    positional = draw(st.integers(0, len(params)))
    if entry in POSITIONAL_ONLY:
        positional = len(params) if draw(st.integers(0, 9)) else 0
    args = values[:positional]
    named = [(p[0], v) for p, v, given in zip(params[positional:], values[positional:], supplied[positional:]) if given]
    kwargs = dict(draw(st.permutations(named)))
    accident = draw(st.integers(0, 29))
    if accident == 0:
        kwargs["step"] = draw(anything)
    elif accident == 1:
        args.append(draw(anything))
    elif accident == 2 and args:
        kwargs[params[0][0]] = draw(anything)
    then = draw(ARGUMENT[X]) if entry == "PowerSeries" else None
    return Call(entry, args, kwargs, then)
