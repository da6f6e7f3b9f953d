"""What every precise routine shares: the Estimate, its warning, and the bridge to f."""

import copy
import ctypes
import math
import pickle

import numpy as np
import pytest

from orvane.precise import AccuracyWarning, Estimate, integral


def test_estimate_is_an_immutable_picklable_value():
    e = Estimate(1.5, 2e-17, 21, True)
    assert float(e) == 1.5
    assert e == Estimate(1.5, 2e-17, 21, True) != Estimate(1.5, 2e-17, 21, False)
    assert pickle.loads(pickle.dumps(e)) == e == copy.deepcopy(e)
    assert repr(Estimate(0.1, 1e-17, 3, True)) == "Estimate(value=0.1, error=1e-17, evaluations=3, converged=True)"
    with pytest.raises(AttributeError):
        e.value = 2.0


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
