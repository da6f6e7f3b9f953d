"""What every precise routine shares: the Estimate, its warning, the argument boundary and the bridge to f."""

import copy
import ctypes
import inspect
import math
import pickle
import re

import numpy as np
import pytest

from orvane.precise import (
    AccuracyWarning, Estimate, LimitEstimate, TaylorEstimate, cubature, derivative, gradient, hessian, integral, limit,
    nsum, taylor,
)

ROUTINES = {"cubature": cubature, "derivative": derivative, "integral": integral, "limit": limit, "nsum": nsum,
            "taylor": taylor, "gradient": gradient, "hessian": hessian}
# Arguments every routine accepts, where a case does not replace them.
GOOD = {"x": 0.5, "a": 0.25, "b": 1.0, "start": 1, "lower": [0.25, 0.25], "upper": [1.0, 1.0]}
# Functions of several variables take a point as x, and derivative takes an array of points too:
# their refusals of such an x have a table of their own (test_precise_multivariate.py).
SEVERAL_VARIABLES = {"gradient", "hessian"}


def refuses_alike(name, parameter, value):
    if parameter != "x":
        return True
    return name not in SEVERAL_VARIABLES and not (name == "derivative" and isinstance(value, np.ndarray))


def call(name, f, **options):
    routine = ROUTINES[name]
    arguments = {p: v for p, v in GOOD.items() if p in inspect.signature(routine).parameters}
    if name in SEVERAL_VARIABLES:
        arguments["x"] = np.array([0.5, 0.25])
    return routine(f, **{**arguments, **options})


def test_estimate_is_an_immutable_picklable_value():
    e = Estimate(1.5, 2e-17, 21, True)
    assert float(e) == 1.5
    assert e == Estimate(1.5, 2e-17, 21, True) != Estimate(1.5, 2e-17, 21, False)
    assert pickle.loads(pickle.dumps(e)) == e == copy.deepcopy(e)
    assert repr(Estimate(0.1, 1e-17, 3, True)) == "Estimate(value=0.1, error=1e-17, evaluations=3, converged=True)"
    with pytest.raises(AttributeError):
        e.value = 2.0


NAN = math.nan
RESULTS = {
    "Estimate": Estimate(NAN, math.inf, 21, False),
    "LimitEstimate": LimitEstimate(
        NAN, math.inf, False, 60, True, LimitEstimate(1.0, 0.0, True, 30, True), LimitEstimate(NAN, NAN, False, 30, True)
    ),
    "TaylorEstimate": TaylorEstimate((1.0, NAN), (0.0, NAN), 0.0, NAN, 100, False),
}


@pytest.mark.parametrize("result", RESULTS.values(), ids=RESULTS.keys())
def test_a_nan_result_used_to_differ_from_its_pickled_copy(result):
    names = {"nan": NAN, "inf": math.inf, "Estimate": Estimate, "LimitEstimate": LimitEstimate, "TaylorEstimate": TaylorEstimate}
    for twin in (pickle.loads(pickle.dumps(result)), copy.deepcopy(result), eval(repr(result), names)):
        assert twin == result and hash(twin) == hash(result)


@pytest.mark.parametrize("result", RESULTS.values(), ids=RESULTS.keys())
def test_assignment_used_to_fail_without_saying_the_result_is_immutable(result):
    with pytest.raises(AttributeError, match="immutable"):
        result.value = 1.0
    with pytest.raises(AttributeError, match="immutable"):
        result.extra = 1.0
    with pytest.raises(AttributeError, match="immutable"):
        del result.evaluations


@pytest.mark.parametrize("form", [".3f", "+.2e", "10.4g", "<12", "%"])
@pytest.mark.parametrize(
    "result", [Estimate(math.pi, 1e-15, 21, True), LimitEstimate(-math.e, 1e-12, True, 30, True)], ids=["Estimate", "LimitEstimate"]
)
def test_a_result_used_to_refuse_a_format(result, form):
    assert format(result, form) == format(result.value, form)
    assert f"{result}" == str(result)


def test_accuracy_warning_is_a_user_warning():
    assert issubclass(AccuracyWarning, UserWarning)


@pytest.mark.parametrize("f", [5, None, "sin"], ids=["int", "None", "str"])
def test_a_non_callable_is_refused_naming_its_type(f):
    with pytest.raises(TypeError, match=type(f).__name__):
        integral(f, 0.0, 1.0)


def test_a_result_that_is_not_a_real_number_is_refused_naming_its_type():
    with pytest.raises(TypeError, match="str"):
        integral(lambda x: "x", 0.0, 1.0)


def test_a_compiled_callable_is_called_through_its_pointer():
    libm = ctypes.CDLL("libm.so.6")
    sin = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)(("sin", libm))
    assert integral(sin, 0.0, 1.0).value == integral(math.sin, 0.0, 1.0).value


def test_a_vectorized_callable_gets_arrays():
    seen = []

    def f(x):
        seen.append(type(x))
        return np.sin(x)

    assert integral(f, 0.0, 1.0, vectorized=True).value == pytest.approx(integral(math.sin, 0.0, 1.0).value)
    assert set(seen) == {np.ndarray}


# (parameter, bad value, exception, the start of its message). Every routine that has the
# parameter refuses the value alike, before f is called. A message that ends in a space is
# completed by the routine with its own range (orders and budgets differ by method).
BAD_ARGUMENTS = [
    ("x", "0.5", TypeError, "x must be a real number, not str"),
    ("x", 0.5j, TypeError, "x must be a real number, not complex"),
    ("x", None, TypeError, "x must be a real number, not NoneType"),
    ("x", np.array([0.5, 1.0]), TypeError, "x must be a real number, not ndarray"),
    ("x", 2**2000, ValueError, "x is too large for a float"),
    ("a", b"0", TypeError, "a must be a real number, not bytes"),
    ("a", -(2**2000), ValueError, "a is too large for a float"),
    ("rtol", "1", TypeError, "rtol must be a real number, not str"),
    ("rtol", 1j, TypeError, "rtol must be a real number, not complex"),
    ("rtol", np.complex128(1), TypeError, "rtol must be a real number, not complex128"),
    ("rtol", -1e-8, ValueError, "rtol must be a finite number >= 0, not -1e-08"),
    ("rtol", math.nan, ValueError, "rtol must be a finite number >= 0, not nan"),
    ("rtol", math.inf, ValueError, "rtol must be a finite number >= 0, not inf"),
    ("rtol", 2**2000, ValueError, "rtol is too large for a float"),
    ("atol", "0", TypeError, "atol must be a real number, not str"),
    ("atol", -1, ValueError, "atol must be a finite number >= 0, not -1.0"),
    ("max_evaluations", 1e4, TypeError, "max_evaluations must be an integer, not float"),
    ("max_evaluations", "100", TypeError, "max_evaluations must be an integer, not str"),
    ("max_evaluations", -(2**70), ValueError, "max_evaluations "),
    ("max_evaluations", 0, ValueError, "max_evaluations "),
    ("n", 2**40, ValueError, "n must be "),
    ("n", -(2**40), ValueError, "n must be "),
    ("n", 2.0, TypeError, "n must be an integer, not float"),
    ("n", "3", TypeError, "n must be an integer, not str"),
    ("direction", "le\0ft", ValueError, "direction must be 'both', 'left' or 'right', not 'le\\x00ft'"),
    ("direction", "\ud800", ValueError, "direction must be 'both', 'left' or 'right', not '\\ud800'"),
    ("direction", b"left", TypeError, "direction must be a str, not bytes"),
    ("direction", None, TypeError, "direction must be a str, not NoneType"),
    ("points", "0.5", TypeError, "points must be an iterable of real numbers, not str"),
    ("points", 0.5, TypeError, "points must be an iterable of real numbers, not float"),
    ("points", [0.5, "0.75"], TypeError, "points[1] must be a real number, not str"),
    ("vectorized", "yes", TypeError, "vectorized must be True or False, not str"),
    ("vectorized", None, TypeError, "vectorized must be True or False, not NoneType"),
    ("analytic", 1, TypeError, "analytic must be True or False, not int"),
    ("analytic", "no", TypeError, "analytic must be True or False, not str"),
]

BAD_CALLS = [
    pytest.param(name, parameter, value, error, message, id=f"{name}-{parameter}={value!r}")
    for parameter, value, error, message in BAD_ARGUMENTS
    for name, routine in ROUTINES.items()
    if parameter in inspect.signature(routine).parameters and refuses_alike(name, parameter, value)
]


@pytest.mark.parametrize(("name", "parameter", "value", "error", "message"), BAD_CALLS)
def test_a_bad_argument_is_refused_alike_by_every_routine_before_f_is_called(
    name, parameter, value, error, message, record
):
    f = record(math.exp)
    with pytest.raises(error) as refused:
        call(name, f, **{parameter: value})
    text = str(refused.value)
    assert text.startswith(message) and (message.endswith(" ") or text == message)
    assert f.calls == 0


def test_every_parameter_of_the_table_is_one_a_routine_takes():
    """Guards the table: a parameter that one routine renames would silently drop its cases."""
    taken = {p for routine in ROUTINES.values() for p in inspect.signature(routine).parameters}
    assert {parameter for parameter, *_ in BAD_ARGUMENTS} <= taken


@pytest.mark.parametrize("name", ROUTINES)
@pytest.mark.parametrize(
    ("result", "message"),
    [
        (1j, "not complex: 1j"),
        (np.complex128(2 + 0j), "not complex128: "),
        ("x", "not str: 'x'"),
        (None, "not NoneType: None"),
        ([1.0], "not list: [1.0]"),
        ("\ud800" * 100, "not str: '" + "\\ud800" * 6),
    ],
    ids=["complex", "numpy-complex", "str", "None", "list", "long-unencodable"],
)
def test_a_result_that_is_not_a_real_number_is_refused_saying_what_f_returned(name, result, message):
    with pytest.raises(TypeError, match="^f must return a real number, " + re.escape(message)):
        call(name, lambda x: result)


@pytest.mark.parametrize("name", ROUTINES)
@pytest.mark.parametrize(
    ("result", "message"),
    [
        (lambda x: x + 0j, "not an array of complex128"),
        (lambda x: np.full(x.shape, "1.0"), "not an array of <U3"),
        (lambda x: [None] * len(x), "not an array of object"),
    ],
    ids=["complex", "text-array", "objects"],
)
def test_a_vectorized_result_that_is_not_real_used_to_be_refused_in_other_words(name, result, message):
    with pytest.raises(TypeError, match="^f must return a real number, " + re.escape(message)):
        call(name, result, vectorized=True)


class ArrayOf:
    """A result that NumPy converts through __array__, which raises."""

    def __init__(self, error):
        self.error = error

    def __array__(self, dtype=None, copy=None):
        raise self.error


@pytest.mark.parametrize("name", ROUTINES)
def test_an_interrupt_converting_a_vectorized_result_used_to_become_a_type_error(name):
    with pytest.raises(KeyboardInterrupt):
        call(name, lambda x: ArrayOf(KeyboardInterrupt()), vectorized=True)
    with pytest.raises(TypeError, match="^f must return a real number, not ArrayOf"):
        call(name, lambda x: ArrayOf(ValueError("no")), vectorized=True)

