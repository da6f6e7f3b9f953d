"""NumPy scalars, 0-d arrays, arrays and ufuncs go through the conversions as Python numbers do.

pytest turns every warning into an error, so a conversion that NumPy deprecates fails here.
"""

import pytest

import _orvane_core as core

numpy = pytest.importorskip("numpy")


def cube(t):
    return t * t * t


@pytest.mark.parametrize(
    "value",
    [
        numpy.float64(0.1),
        numpy.float32(0.1),
        numpy.float16(0.1),
        numpy.longdouble(0.1),
        numpy.int64(2),
        numpy.uint8(2),
        numpy.bool_(True),
        numpy.array(0.1),
        numpy.array(2),
    ],
    ids=["float64", "float32", "float16", "longdouble", "int64", "uint8", "bool_", "0-d-float", "0-d-int"],
)
def test_float_parameters_take_the_value_float_gives(record, value):
    f = record(cube)
    core.trapezoidal(f, value, 3.0, 1)
    core.forward_difference(f, 3.0, value)
    assert f.points == [float(value), 3.0, 3.0 + float(value), 3.0]
    assert {type(point) for point in f.points} == {float}


@pytest.mark.parametrize(
    "n, order",
    [
        (numpy.int64(3), 3),
        (numpy.int32(3), 3),
        (numpy.uint8(3), 3),
        (numpy.bool_(True), 1),
        (numpy.array(3), 3),
        # Not float subclasses, so int() takes them as a last resort and drops the fraction.
        (numpy.float32(2.7), 2),
        (numpy.array(2.7), 2),
    ],
    ids=["int64", "int32", "uint8", "bool_", "0-d-int", "float32-truncated", "0-d-float-truncated"],
)
def test_int_parameters_accept_integers_and_whatever_int_accepts(record, n, order):
    f = record(cube)
    core.nth_derivative(f, 0.0, n, 0.5)
    assert f.calls == order + 1


@pytest.mark.parametrize(
    "n",
    [numpy.float64(2.0), numpy.int64(2**31), numpy.array([2]), numpy.str_("2")],
    ids=["float64-is-a-float", "int64-beyond-int32", "1-d-array", "str_"],
)
def test_int_parameters_refuse_floats_and_others(record, n):
    f = record(cube)
    with pytest.raises(TypeError):
        core.nth_derivative(f, 1.0, n)
    assert f.points == []


@pytest.mark.parametrize(
    "x", [numpy.array([2.0]), numpy.complex128(2.0), numpy.str_("2")], ids=["1-d-array", "complex128", "str_"]
)
def test_float_parameters_refuse_arrays_and_complex(record, x):
    f = record(cube)
    with pytest.raises(TypeError):
        core.first_derivative(f, x)
    assert f.points == []


ENTRIES = {
    "derivative": lambda f: core.derivative(f, 0.5),
    "nth_derivative": lambda f: core.nth_derivative(f, 0.5, 3),
    "integrate-gauss": lambda f: core.integrate(f, 0.0, 1.0, "gauss", 10),
    "romberg": lambda f: core.romberg(f, 0.0, 1.0),
    "quad": lambda f: core.quad(f, 0.0, 1.0),
    "limit": lambda f: core.limit(f, 0.0).value,
    "limit_inf": lambda f: core.limit_inf(f, "negative").value,
    "taylor": lambda f: core.taylor(f, 0.5, 4),
    "taylor_series": lambda f: core.taylor_series(f, 0.5, 4)(0.7),
}


@pytest.fixture(params=ENTRIES.values(), ids=ENTRIES.keys())
def entry(request):
    return request.param


@pytest.mark.parametrize("ufunc", [numpy.sin, numpy.arctan, numpy.sinc], ids=["sin", "arctan", "sinc"])
def test_ufunc_is_a_callable_like_any_other(entry, ufunc):
    assert entry(ufunc) == entry(lambda x: float(ufunc(x)))


@pytest.mark.parametrize(
    "kind",
    [numpy.float64, numpy.float32, numpy.longdouble, numpy.int64, numpy.bool_, numpy.array],
    ids=["float64", "float32", "longdouble", "int64", "bool_", "0-d-array"],
)
def test_numpy_results_count_as_their_float_value(entry, kind):
    def bell(x):
        return 1.0 / (1.0 + x * x)

    assert entry(lambda x: kind(bell(x))) == entry(lambda x: float(kind(bell(x))))


@pytest.mark.parametrize(
    "result, type_text",
    [(numpy.array([1.0]), "numpy.ndarray"), (numpy.complex128(1.0), "numpy.complex128")],
    ids=["1-d-array", "complex128"],
)
def test_results_that_are_not_numbers_raise_runtime_error(result, type_text):
    with pytest.raises(RuntimeError, match=f"^Unable to cast Python instance of type <class '{type_text}'>"):
        core.simpson(lambda x: result, 0.0, 1.0)


@pytest.mark.parametrize(
    "coefficients",
    [numpy.arange(8.0)[::2], numpy.array([0.0, 2.0, 4.0, 6.0], dtype=numpy.float32)],
    ids=["strided-view", "float32"],
)
def test_arrays_are_coefficient_lists(coefficients):
    series = core.PowerSeries(coefficients, numpy.float64(1.0))
    assert series.coefficients == [0.0, 2.0, 4.0, 6.0]
    assert series(numpy.float32(2.0)) == core.taylor_eval_with_coeffs(coefficients, 1.0, 2.0) == 12.0
    assert core.radius_of_convergence(coefficients) == core.radius_of_convergence([0.0, 2.0, 4.0, 6.0])


@pytest.mark.parametrize(
    "coefficients", [numpy.array(1.0), numpy.ones((2, 2))], ids=["0-d", "2-d"]
)
def test_arrays_that_are_not_flat_are_refused_as_coefficients(coefficients):
    with pytest.raises(TypeError):
        core.radius_of_convergence(coefficients)
