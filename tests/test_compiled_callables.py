"""C functions of one double, passed as ctypes function objects, are called through their pointer."""

import ctypes
import ctypes.util
import math

import pytest

import _orvane_core as core
from orvane import precise

DOUBLE_TO_DOUBLE = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)
libm = ctypes.CDLL(ctypes.util.find_library("m"))


def libm_function(name, restype=ctypes.c_double, argtypes=(ctypes.c_double,)):
    function = getattr(libm, name)
    function.restype, function.argtypes = restype, argtypes
    return function


def signature_of(function_type):
    """A ctypes function type's class attributes, which its subclasses must repeat."""
    return {name: getattr(function_type, name) for name in ("_flags_", "_restype_", "_argtypes_")}


class CountingSine(DOUBLE_TO_DOUBLE):
    """The C sine; calls that go through Python are counted."""

    locals().update(signature_of(DOUBLE_TO_DOUBLE))
    python_calls = 0

    def __call__(self, x):
        CountingSine.python_calls += 1
        return super().__call__(x)


class ExposesCtypes:
    """Shaped like a JIT-compiled function: callable, with its C entry point as `ctypes`."""

    python_calls = 0

    def __init__(self, function):
        self._function = function

    @property
    def ctypes(self):
        return self._function

    def __call__(self, x):
        ExposesCtypes.python_calls += 1
        return self.ctypes(x)


@pytest.fixture(autouse=True)
def reset_counts():
    CountingSine.python_calls = ExposesCtypes.python_calls = 0


COMPILED = {
    "CFUNCTYPE-of-dll": lambda: CountingSine(("sin", libm)),
    "exposes-ctypes": lambda: ExposesCtypes(CountingSine(("sin", libm))),
}

CALLS = {
    "trapezoidal": lambda f: core.trapezoidal(f, 0.0, 1.0, 100),
    "gauss_legendre": lambda f: core.gauss_legendre(f, 0.0, 1.0, 10),
    "quad": lambda f: core.quad(f, 0.0, 3.0, 1e-12),
    "derivative_richardson": lambda f: core.derivative_richardson(f, 1.0),
    "limit": lambda f: repr(core.limit(f, 0.0)),
    "limit_inf": lambda f: repr(core.limit_inf(f)),
    "taylor": lambda f: core.taylor(f, 0.5, 6),
    "taylor_error": lambda f: core.taylor_error(f, 0.0, 1.0, 4),
}


@pytest.mark.parametrize("make", COMPILED.values(), ids=COMPILED.keys())
@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_compiled_sine_gives_the_results_of_math_sin_without_python_calls(make, call):
    assert call(make()) == call(math.sin)
    assert CountingSine.python_calls == ExposesCtypes.python_calls == 0


def test_dll_function_with_declared_signature_is_compiled():
    assert core.trapezoidal(libm_function("sin"), 0.0, 1.0, 100) == core.trapezoidal(math.sin, 0.0, 1.0, 100)


def test_python_callback_behind_a_pointer_sees_the_same_points_in_order(record):
    f = record(lambda t: t * t)
    g = record(lambda t: t * t)
    callback = DOUBLE_TO_DOUBLE(g)
    assert core.quad(callback, 0.0, 1.0, 1e-8, 1) == core.quad(f, 0.0, 1.0, 1e-8, 1)
    assert g.points == f.points


def test_a_class_given_a_c_function_after_a_call_is_asked_again():
    class LateCompiled:
        _function = CountingSine(("sin", libm))
        python_calls = 0

        def __call__(self, x):
            LateCompiled.python_calls += 1
            return self._function(x)

    late = LateCompiled()
    core.nth_derivative(late, 1.0, 0)
    assert LateCompiled.python_calls == 1
    LateCompiled.ctypes = ExposesCtypes.ctypes
    assert core.trapezoidal(late, 0.0, 1.0, 100) == core.trapezoidal(math.sin, 0.0, 1.0, 100)
    assert LateCompiled.python_calls == 1


class CountingCall:
    """Mixed into a ctypes function type: counts calls made through Python."""

    python_calls = 0

    def __call__(self, x):
        CountingCall.python_calls += 1
        return super().__call__(x)


@pytest.mark.parametrize(
    "signature",
    [
        ctypes.CFUNCTYPE(ctypes.c_float, ctypes.c_float),
        ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double, ctypes.c_double),
        ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_double),
        ctypes.PYFUNCTYPE(ctypes.c_double, ctypes.c_double),
    ],
    ids=["float", "two-arguments", "int-result", "python-api"],
)
def test_other_signatures_are_called_from_python(signature):
    function = type("Counting", (CountingCall, signature), signature_of(signature))(lambda *t: 3)
    CountingCall.python_calls = 0
    try:
        result = core.nth_derivative(function, 2.0, 0)
    except TypeError:
        result = None  # ctypes refused the call from Python: it was made there
    assert result in (3.0, None)
    assert CountingCall.python_calls == 1


@pytest.mark.parametrize(
    "null",
    [DOUBLE_TO_DOUBLE(), ctypes.CFUNCTYPE(ctypes.c_int)(), ExposesCtypes(DOUBLE_TO_DOUBLE())],
    ids=["double-to-double", "other-signature", "exposed"],
)
def test_null_function_pointer_is_refused_instead_of_crashing(null):
    # ctypes itself crashes the process when such an object is called.
    with pytest.raises(TypeError):
        core.nth_derivative(null, 1.0, 0)


def test_interrupt_while_probing_for_a_c_function_used_to_be_swallowed():
    class InterruptedProbe:
        @property
        def ctypes(self):
            raise KeyboardInterrupt

        def __call__(self, x):
            return x

    with pytest.raises(KeyboardInterrupt):
        core.first_derivative(InterruptedProbe(), 1.0)
    # An ordinary failure of the probe only means the object is called from Python.
    class FailingProbe(InterruptedProbe):
        @property
        def ctypes(self):
            raise ValueError

    assert core.nth_derivative(FailingProbe(), 2.0, 0) == 2.0


class Refused(Exception):
    """Raised by f; no routine takes it for a point outside f's domain."""


# Every way a ctypes callback around a Python function reaches a routine.
CALLBACKS = {
    "callback": lambda f: DOUBLE_TO_DOUBLE(f),
    "cast-callback": lambda f: ctypes.cast(DOUBLE_TO_DOUBLE(f), DOUBLE_TO_DOUBLE),
    "exposes-callback": lambda f: ExposesCtypes(DOUBLE_TO_DOUBLE(f)),
}

ROUTINES = {
    "integral": lambda f: precise.integral(f, 0.0, 1.0),
    "derivative": lambda f: precise.derivative(f, 0.5),
    "limit": lambda f: precise.limit(f, 0.5),
    "taylor": lambda f: precise.taylor(f, 0.5),
    "trapezoidal": lambda f: core.trapezoidal(f, 0.0, 1.0),
    "derivative_richardson": lambda f: core.derivative_richardson(f, 0.5),
}


@pytest.mark.parametrize("error", [Refused, KeyboardInterrupt])
@pytest.mark.parametrize("wrap", CALLBACKS.values(), ids=CALLBACKS.keys())
@pytest.mark.parametrize("routine", ROUTINES.values(), ids=ROUTINES.keys())
def test_a_raising_ctypes_callback_used_to_be_printed_and_its_unset_result_used(routine, wrap, error):
    calls = []

    def f(x):
        calls.append(x)
        if len(calls) == 3:
            raise error("from f")
        return math.sin(x)

    with pytest.raises(error, match="from f"):
        routine(wrap(f))
    assert len(calls) == 3


@pytest.mark.parametrize("wrap", CALLBACKS.values(), ids=CALLBACKS.keys())
@pytest.mark.parametrize("routine", ROUTINES.values(), ids=ROUTINES.keys())
def test_a_ctypes_callback_gives_the_results_of_its_python_function(routine, wrap):
    assert routine(wrap(math.sin)) == routine(math.sin)


@pytest.mark.parametrize("make", COMPILED.values(), ids=COMPILED.keys())
def test_reading_a_compiled_callable_used_to_record_it_in_its_own_objects(make):
    # ctypes.cast(f, c_void_p) stored f in f._objects: a cycle that kept f until the cyclic
    # collector ran.
    f = make()
    function = getattr(f, "ctypes", f)
    kept = dict(function._objects)
    core.trapezoidal(f, 0.0, 1.0, 10)
    precise.integral(f, 0.0, 1.0)
    assert function._objects == kept
