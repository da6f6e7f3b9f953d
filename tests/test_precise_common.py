"""What every precise routine shares: the Estimate, its warning, and the bridge to f."""

import copy
import ctypes
import math
import pickle

import numpy as np
import pytest

from orvane.precise import AccuracyWarning, Estimate, LimitEstimate, TaylorEstimate, integral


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


@pytest.mark.parametrize("spec", ["", ".3f", "+.2e", "10.4g", "<12", "%"])
@pytest.mark.parametrize(
    "result", [Estimate(math.pi, 1e-15, 21, True), LimitEstimate(-math.e, 1e-12, True, 30, True)], ids=["Estimate", "LimitEstimate"]
)
def test_a_result_used_to_refuse_a_format_spec(result, spec):
    assert format(result, spec) == format(result.value, spec)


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
