"""orvane.precise.gradient, jacobian, hessian, derivative at many points, and ArrayEstimate."""

import ctypes
import math
import pickle
import re

import numpy as np
import pytest

from orvane.precise import AccuracyWarning, ArrayEstimate, Estimate, cubature, derivative, gradient, hessian, jacobian

X = [0.5, -1.5, 2.0]


def f(x):
    """exp(x0 x1) + sin(x2) x1^2."""
    return math.exp(x[0] * x[1]) + math.sin(x[2]) * x[1] ** 2


def f_columns(x):
    return np.exp(x[0] * x[1]) + np.sin(x[2]) * x[1] ** 2


def exact_gradient(x):
    e = math.exp(x[0] * x[1])
    return [x[1] * e, x[0] * e + 2 * math.sin(x[2]) * x[1], math.cos(x[2]) * x[1] ** 2]


def exact_hessian(x):
    e = math.exp(x[0] * x[1])
    h01, h12 = (1 + x[0] * x[1]) * e, 2 * math.cos(x[2]) * x[1]
    return [[x[1] ** 2 * e, h01, 0.0], [h01, x[0] ** 2 * e + 2 * math.sin(x[2]), h12], [0.0, h12, -math.sin(x[2]) * x[1] ** 2]]


def residuals(x):
    return [x[0] * x[1], x[0] + x[2], math.sin(x[0])]


def residuals_columns(x):
    return np.array([x[0] * x[1], x[0] + x[2], np.sin(x[0])])


def exact_jacobian(x):
    return [[x[1], x[0], 0.0], [1.0, 0.0, 1.0], [math.cos(x[0]), 0.0, 0.0]]


ROUTINES = {
    "gradient": (gradient, f, f_columns, exact_gradient),
    "jacobian": (jacobian, residuals, residuals_columns, exact_jacobian),
    "hessian": (hessian, f, f_columns, exact_hessian),
}


class Recorder:
    """f, keeping a copy of every array it is called with."""

    def __init__(self, function):
        self.function = function
        self.arguments = []

    def __call__(self, x):
        self.arguments.append(np.array(x))
        return self.function(x)


@pytest.fixture(params=ROUTINES, ids=str)
def routine(request):
    return ROUTINES[request.param]


def test_every_entry_is_accurate_and_its_error_bounds_the_truth(routine):
    differentiate, function, _, exact = routine
    result = differentiate(function, X)
    truth = np.array(exact(X))
    assert result.value.shape == truth.shape and result.converged
    assert np.all(np.abs(result.value - truth) <= result.error)
    assert np.max(np.abs(result.value - truth)) <= 1e-10 * np.max(np.abs(truth))


def test_the_hessian_is_symmetric_and_costs_about_a_gradient_per_row():
    recorded = Recorder(f)
    h = hessian(recorded, X)
    assert np.array_equal(h.value, h.value.T) and np.array_equal(h.error, h.error.T)
    assert h.evaluations == len(recorded.arguments) < 6 * 20
    # x itself is evaluated once, first, and shared by every diagonal entry.
    assert np.array_equal(recorded.arguments[0], X)
    assert sum(np.array_equal(a, X) for a in recorded.arguments) == 1


def test_f_gets_a_fresh_float64_array_of_shape_n_each_call():
    recorded = Recorder(f)
    gradient(recorded, np.array(X, dtype=np.float32))
    assert {(a.dtype, a.shape) for a in recorded.arguments} == {(np.dtype(np.float64), (3,))}
    assert len({id(a) for a in recorded.arguments}) == len(recorded.arguments)


def test_vectorized_calls_get_columns_of_points_and_agree(routine):
    differentiate, function, columns, _ = routine
    shapes = []

    def vectorized(x):
        shapes.append(x.shape)
        return columns(x)

    one = differentiate(function, X)
    many = differentiate(vectorized, X, vectorized=True)
    np.testing.assert_allclose(many.value, one.value, rtol=1e-9, atol=1e-12)
    assert all(len(s) == 2 and s[0] == 3 for s in shapes)
    assert len(shapes) < 10 and many.evaluations == sum(s[1] for s in shapes)


POINTS_SIGNATURE = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_int, ctypes.POINTER(ctypes.c_double))


def f_of_pointer(n, p):
    return f([p[i] for i in range(n)])


def test_a_compiled_function_of_n_and_a_pointer_is_called_through_it():
    callback = POINTS_SIGNATURE(f_of_pointer)
    # The same code seen as a plain C function at an address, as a compiled one would be.
    compiled = POINTS_SIGNATURE(ctypes.cast(callback, ctypes.c_void_p).value)
    objects = compiled._objects
    for routine in (gradient, hessian):
        assert routine(callback, X) == routine(compiled, X) == routine(f, X)
    # ctypes.cast used to record the function in its own _objects: a reference cycle.
    assert compiled._objects == objects


@pytest.mark.parametrize(
    "routine", [gradient, hessian, lambda f, x: cubature(f, [0.0] * 3, [1.0] * 3)], ids=["gradient", "hessian", "cubature"]
)
def test_a_ctypes_callback_of_several_variables_used_to_print_its_exception_and_go_on(routine):
    # Called through its pointer, the callback's exception was printed by ctypes and its
    # return value left unset, for the routine to use.
    calls = []

    def failing(n, p):
        calls.append(n)
        if len(calls) == 3:
            raise LookupError("from f")
        return f_of_pointer(n, p)

    with pytest.raises(LookupError, match="from f"):
        routine(POINTS_SIGNATURE(failing), X)
    assert len(calls) == 3


def test_max_evaluations_bounds_the_work_and_the_warning_counts_the_misses():
    recorded = Recorder(f)
    with pytest.warns(AccuracyWarning, match=r"hessian: \d of 9 entries missed the tolerance: max_evaluations"):
        h = hessian(recorded, X, max_evaluations=40)
    assert len(recorded.arguments) == h.evaluations <= 40 and not h.converged


def test_a_zero_entry_is_judged_against_the_largest():
    # d/dx1 is exactly 0; relative to itself no error would ever do.
    g = gradient(lambda x: x[0] ** 3 + 0.0 * x[1], [2.0, 1.0])
    assert g.converged and g.value[1] == 0.0


def test_points_outside_f_s_domain_make_the_steps_shrink():
    def g(x):
        return math.log(x[0]) * x[1]  # ValueError for x0 <= 0

    result = gradient(g, [1e-3, 2.0])
    assert result.converged
    np.testing.assert_allclose(result.value, [2e3, math.log(1e-3)], rtol=1e-10)


@pytest.mark.parametrize(
    ("routine", "kwargs", "error", "message"),
    [
        (gradient, {"x": []}, ValueError, "x must hold at least one point"),
        (gradient, {"x": [[1.0, 2.0]]}, ValueError, r"x must be a 1-d array, not of shape \(1, 2\)"),
        (hessian, {"x": [1.0, math.nan]}, ValueError, "x must be finite"),
        (jacobian, {"x": [1.0, math.inf]}, ValueError, "x must be finite"),
        (gradient, {"x": "12"}, TypeError, "x must be an array of real numbers, not str"),
        (gradient, {"x": [1j, 2.0]}, TypeError, "complex128"),
        (jacobian, {"x": [[1.0, 2.0], [3.0, 4.0]]}, ValueError, r"x must be a 1-d array, not of shape \(2, 2\)"),
        (derivative, {"x": np.array([1.0, math.nan])}, ValueError, "x must be finite"),
        (derivative, {"x": np.array([])}, ValueError, "x must hold at least one point"),
        (derivative, {"x": np.array(["a"])}, TypeError, "x must be an array of real numbers"),
    ],
    ids=lambda v: getattr(v, "__name__", repr(v)),
)
def test_bad_arguments_are_refused_before_any_evaluation(routine, kwargs, error, message):
    recorded = Recorder(lambda x: 0.0)
    with pytest.raises(error, match=message):
        routine(recorded, **{"x": X, **kwargs})
    assert recorded.arguments == []


@pytest.mark.parametrize(
    ("routine", "function", "vectorized", "error", "message"),
    [
        (gradient, lambda x: x, False, TypeError, r"f must return a real number, not ndarray: array\(\["),
        (hessian, lambda x: np.ones(5), True, ValueError, r"a vectorized f must return an array of shape \(\d+,\)"),
        (jacobian, lambda x: 1.0, False, ValueError, "f must return a 1-d array-like of its values"),
        (jacobian, lambda x: x if x[0] == X[0] else x[:2], False, ValueError,
         r"f must return an array of shape \(3,\), not \(2,\)"),
        (jacobian, lambda x: x + 1j, False, TypeError, "f must return a real number, not an array of complex128"),
        (jacobian, lambda x: x[:, :1], True, ValueError, r"a vectorized f must return an array of shape \(3, \d+\), not \(3, 1\)"),
        (gradient, 3.0, False, TypeError, "f must be callable, not float"),
    ],
    ids=["array for a number", "vectorized shape", "number for an array", "shape changes", "complex",
         "vectorized Jacobian shape", "not callable"],
)
def test_results_of_the_wrong_kind_or_shape_are_refused(routine, function, vectorized, error, message):
    with pytest.raises(error, match=message):
        routine(function, X, vectorized=vectorized)


def test_f_s_own_errors_reach_the_caller():
    def g(x):
        raise KeyError("mine")

    with pytest.raises(KeyError, match="mine"):
        hessian(g, X)


def test_derivative_at_an_array_gives_each_point_s_scalar_result_in_x_s_shape():
    x = np.array([[0.5, 1.0, -3.0], [2.0, 100.0, 1.0]])
    d = derivative(np.sin, x, 2)
    assert isinstance(d, ArrayEstimate) and d.shape == x.shape and d.converged
    for point, value, error in zip(x.ravel(), d.value.ravel(), d.error.ravel()):
        alone = derivative(math.sin, float(point), 2)
        assert (value, error) == (alone.value, alone.error)
    assert d.evaluations == sum(derivative(math.sin, float(p), 2).evaluations for p in x.ravel())
    assert isinstance(derivative(math.sin, np.float64(1.0)), Estimate)
    assert derivative(math.sin, [1.0, 2.0]) == derivative(math.sin, np.array([1.0, 2.0]))


def test_derivative_at_many_points_vectorized_calls_f_a_handful_of_times():
    calls = []

    def sin(x):
        calls.append(x.size)
        return np.sin(x)

    x = np.linspace(-3.0, 3.0, 1000)
    d = derivative(sin, x, vectorized=True)
    assert np.max(np.abs(d.value - np.cos(x))) < 1e-10 and d.converged
    assert len(calls) < 10 and sum(calls) == d.evaluations


def test_array_estimate_is_an_immutable_picklable_value():
    e = hessian(f, X)
    with pytest.raises(AttributeError):
        e.value = e.error  # type: ignore[misc]
    with pytest.raises(ValueError, match="read-only"):
        e.value[0, 0] = 1.0
    copy = pickle.loads(pickle.dumps(e))
    assert copy == e and not copy.value.flags.writeable and copy is not e
    assert e != ArrayEstimate(e.value, e.error, e.evaluations + 1, True)
    assert ArrayEstimate([math.nan], [1.0], 3, False) == ArrayEstimate([math.nan], [1.0], 3, False)
    assert repr(ArrayEstimate([0.1, 2.0], [1e-17, 0.0], 3, True)) == (
        "ArrayEstimate(value=array([0.1, 2. ]), error=array([1.e-17, 0.e+00]), evaluations=3, converged=True)"
    )
    with pytest.raises(TypeError, match="unhashable"):
        hash(e)
    with pytest.raises(ValueError, match="one shape"):
        ArrayEstimate([1.0, 2.0], [1.0], 1, True)


def test_the_warning_names_how_many_entries_missed_and_why():
    def noisy(x):
        return x[0] ** 2 + x[1] + 1e-9 * math.sin(1e9 * x[0] * x[1])

    with pytest.warns(AccuracyWarning) as caught:
        g = gradient(noisy, [1.0, 1.0], rtol=1e-14)
    assert not g.converged
    assert re.fullmatch(r"gradient: [12] of 2 entries missed the tolerance: .+ \(largest estimated error .+\)",
                        str(caught[0].message))
