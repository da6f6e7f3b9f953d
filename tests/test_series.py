"""Taylor coefficients, their evaluation, the remainder and radius estimates, PowerSeries."""

import math
import random
from fractions import Fraction

import pytest

import _orvane_core
import orvane

INT_MAX = 2**31 - 1
NAN = math.nan
INF = math.inf
NEGATIVE_NAN = math.copysign(math.nan, -1.0)

TERMS_MESSAGE = "Number of terms must be positive"
STEP_MESSAGE = "Step size h must be positive"
ORDER_MESSAGE = "Derivative order must be non-negative"


# The raw module; the package re-exports these very objects (tested once, by identity).
@pytest.fixture
def mod():
    return _orvane_core


def fused(x, y, z):
    """x * y + z rounded once, as a fused multiply-add gives it (finite values only)."""
    return float(Fraction(x) * Fraction(y) + Fraction(z))


def horner(coefficients, a, x):
    if not coefficients:
        return 0.0
    r = coefficients[-1]
    if len(coefficients) == 1:
        return r
    d = x - a
    for c in reversed(coefficients[:-1]):
        r = fused(r, d, c)
    return r


def same_double(actual, expected):
    """Equal as doubles: NaN matches NaN, and the sign of a zero counts."""
    if math.isnan(expected):
        return math.isnan(actual)
    return actual == expected and math.copysign(1.0, actual) == math.copysign(1.0, expected)


def expected_taylor(mod, record, function, a, n, h):
    """Coefficients and evaluation points built from nth_derivative, factorial as a running double."""
    g = record(function)
    coefficients = [g(a)]
    factorial = 1.0
    for k in range(1, n):
        derivative = mod.nth_derivative(g, a, k, h)
        factorial *= float(k)
        coefficients.append(derivative / factorial)
    return coefficients, g.points


def blows_up(t):
    """exp(t), infinite where exp would overflow."""
    return math.exp(t) if t < 700.0 else INF


# --- coefficients --------------------------------------------------------------------------


def test_taylor_with_three_terms_calls_a_then_order_one_then_order_two(mod, record):
    f = record(math.sin)
    mod.taylor(f, 1.0, 3, 0.5)
    wide = math.sqrt(2.0) * 0.5
    assert f.points == [1.0, 1.25, 0.75, 1.0 + wide, 1.0, 1.0 - wide]


@pytest.mark.parametrize(
    "function, a, n, h",
    [
        (math.sin, 0.3, 6, 0.01),
        (math.exp, -1.25, 8, 0.001),
        (lambda t: 1.0 / (1.0 + t * t), 2.0, 2, 1e-06),
    ],
    ids=["sin", "exp", "two-terms"],
)
def test_taylor_is_f_of_a_then_nth_derivatives_over_running_factorials(mod, record, function, a, n, h):
    expected, expected_points = expected_taylor(mod, record, function, a, n, h)
    f = record(function)
    assert mod.taylor(f, a, n, h) == expected
    assert f.points == expected_points
    assert f.calls == n * (n + 1) // 2


@pytest.mark.parametrize("function", [math.atan, blows_up], ids=["finite", "infinite"])
def test_factorial_overflows_to_inf_from_k_171(mod, record, function):
    expected, _ = expected_taylor(mod, record, function, 0.5, 173, 0.001)
    coefficients = mod.taylor(function, 0.5, 173, 0.001)
    assert len(coefficients) == 173
    assert all(same_double(c, e) for c, e in zip(coefficients, expected))
    # 170! is the last finite factorial: beyond it a finite derivative gives ±0, any other NaN.
    assert all(c == 0.0 or math.isnan(c) for c in coefficients[171:])
    assert any(math.isnan(c) for c in coefficients[171:]) == (function is blows_up)


def test_taylor_matches_known_expansion(mod):
    coefficients = mod.taylor(math.exp, 0.0, 5)
    assert coefficients == pytest.approx([1.0, 1.0, 0.5, 1.0 / 6.0, 1.0 / 24.0], rel=1e-5)


@pytest.mark.parametrize("h", [0.0, -1.0, NAN, 0.001], ids=["zero", "negative", "nan", "positive"])
def test_one_term_is_f_of_a_whatever_the_step(mod, record, h):
    f = record(lambda t: t * t + 1.0)
    assert mod.taylor(f, 3.0, 1, h) == [10.0]
    assert f.points == [3.0]


def test_maclaurin_is_taylor_about_zero(mod, record):
    f, g = record(math.cos), record(math.cos)
    assert mod.maclaurin(f, 7, 0.01) == mod.taylor(g, 0.0, 7, 0.01)
    assert f.points == g.points


# --- evaluation ------------------------------------------------------------------------------


@pytest.fixture(
    params=[
        lambda m, c, a, x: m.taylor_eval_with_coeffs(c, a, x),
        lambda m, c, a, x: m.PowerSeries(c, a)(x),
    ],
    ids=["with_coeffs", "PowerSeries"],
)
def evaluate(request, mod):
    return lambda coefficients, a, x: request.param(mod, coefficients, a, x)


@pytest.mark.parametrize(
    "coefficients, a, x, expected",
    [
        ([], NAN, NAN, 0.0),
        ([2.0], 7.0, NAN, 2.0),
        ([2.0], INF, 1.0, 2.0),
        ([1.0, 2.0, 3.0], 1.0, 3.0, 17.0),
        ([0.1, 1e300, -1e300], 4.0, 4.0, 0.1),
        ([1.0, 1e16, -1e16], 0.0, 1.0, 1.0),
        ([-(1.0 + 2.0**-51), 1.0 + 2.0**-52], 0.0, 1.0 + 2.0**-52, 2.0**-104),
        ([NAN, 1.0], 0.0, 1.0, NAN),
    ],
    ids=[
        "empty",
        "single-nan-x",
        "single-inf-centre",
        "quadratic",
        "at-centre-gives-c0",
        "highest-coefficient-first",
        "fused-step",
        "nan-coefficient",
    ],
)
def test_horner_cases(evaluate, coefficients, a, x, expected):
    assert same_double(evaluate(coefficients, a, x), expected)


def test_horner_matches_fused_reference_on_random_lists(evaluate):
    rng = random.Random(20240611)
    for _ in range(200):
        coefficients = [rng.uniform(-10.0, 10.0) for _ in range(rng.randrange(0, 12))]
        a, x = rng.uniform(-3.0, 3.0), rng.uniform(-3.0, 3.0)
        assert evaluate(coefficients, a, x) == horner(coefficients, a, x)


def test_taylor_eval_evaluates_the_taylor_list(mod, record):
    f, g = record(math.sin), record(math.sin)
    value = mod.taylor_eval(f, 0.4, 1.3, 6, 0.01)
    assert value == horner(mod.taylor(g, 0.4, 6, 0.01), 0.4, 1.3)
    assert f.points == g.points


@pytest.mark.parametrize("x", [1.0, NAN, INF, -1e300])
def test_taylor_eval_with_one_term_is_f_of_a(mod, record, x):
    f = record(lambda t: 2.5)
    assert mod.taylor_eval(f, 1.0, x, 1, -1.0) == 2.5
    assert f.points == [1.0]


# --- remainder bound -----------------------------------------------------------------------


@pytest.mark.parametrize(
    "function, a, x, n, h",
    [
        (math.sin, 0.3, 3.3, 3, 0.01),
        (math.cos, 2.0, -1.5, 1, 0.1),
        (math.exp, 0.3, 3.3, 0, 0.5),
        (lambda t: t, 0.3, 3.3, -1, 0.0),
        (math.exp, 1.0, 1.0, 2, 0.001),
    ],
    ids=["sin", "backwards", "order-one", "order-zero", "x-equals-a"],
)
def test_taylor_error_samples_eleven_points_from_a_to_x(mod, record, function, a, x, n, h):
    d = x - a
    s = d / 10.0
    samples = [fused(s, j, a) for j in range(11)]
    g = record(function)
    derivatives = [mod.nth_derivative(g, p, n + 1, h) for p in samples]
    expected = abs(d) ** (n + 1) * max(abs(v) for v in derivatives) / float(math.factorial(n + 1))

    f = record(function)
    assert mod.taylor_error(f, a, x, n, h) == expected
    assert f.points == g.points
    assert f.calls == (11 if n == -1 else 11 * (n + 2))


def test_taylor_error_of_identity_at_order_zero(mod, record):
    f = record(lambda t: t)
    assert mod.taylor_error(f, 0.0, 1.0, -1) == 1.0
    assert f.points == [0.1 * j for j in range(11)]


@pytest.mark.parametrize(
    "function, n, expected",
    [
        (lambda t: NAN if t < 0.35 else t, -1, 1.0),
        (lambda t: NAN if t > 0.95 else t, -1, 0.1 * 9),
        (lambda t: NAN, -1, 0.0),
        (lambda t: NAN, 2, 0.0),
    ],
    ids=["nan-first", "nan-last", "all-nan", "all-nan-derivatives"],
)
def test_taylor_error_leaves_nan_out_of_the_maximum(mod, function, n, expected):
    assert mod.taylor_error(function, 0.0, 1.0, n, 0.01) == expected


# --- radius of convergence -----------------------------------------------------------------


@pytest.mark.parametrize(
    "coefficients, expected",
    [
        ([], INF),
        ([5.0], INF),
        ([1.0, 0.5, 0.25, 0.125], 2.0),
        ([1.0, 1.0, 1.0, 1.0], 1.0),
        ([1.0, -1.0, 1.0, -1.0], 1.0),
        ([1.0, 0.0], INF),
        ([0.0, 1.0], 0.0),
        ([1.0 / math.factorial(k) for k in range(10)], 7.0),
        ([3.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0], 1.0),
        ([2.0, 1e-15], INF),
        ([2.0, -1e-15], INF),
        ([2.0, 1.0000000000000003e-15], 2.0 / 1.0000000000000003e-15),
        ([1e300, 1e-10], INF),
        ([1.0, NAN], INF),
        ([NAN, 1.0], INF),
        ([INF, 1.0, 4.0], 0.25),
        # Ratios 1, 1, 1, 1, 1e16, summed from the last: each 1 is lost against 1e16.
        ([1e20] * 5 + [1e4], 1e16 / 5),
    ],
    ids=[
        "empty",
        "single",
        "halves",
        "ones",
        "alternating",
        "zero-last",
        "zero-first",
        "exponential",
        "only-last-five",
        "exactly-threshold",
        "negative-threshold",
        "just-above-threshold",
        "ratio-overflows",
        "nan-later",
        "nan-earlier",
        "infinite-earlier",
        "summed-backwards",
    ],
)
def test_radius_of_convergence(mod, coefficients, expected):
    assert mod.radius_of_convergence(coefficients) == expected


# --- PowerSeries -----------------------------------------------------------------------------


def test_taylor_series_holds_the_taylor_list_and_never_calls_f_again(mod, record):
    f, g = record(math.sin), record(math.sin)
    series = mod.taylor_series(f, 2.5, n=3)
    assert series.coefficients == mod.taylor(g, 2.5, 3)
    assert series.center == 2.5
    assert f.points == g.points
    assert repr(series) == "PowerSeries(center=2.5, terms=3)"
    calls = f.calls
    for x in (2.0, 2.5, 3.7):
        assert series(x) == mod.taylor_eval(math.sin, 2.5, x, 3)
    assert f.calls == calls
    assert repr(mod.taylor_series(math.sin, 0.0)) == "PowerSeries(center=0, terms=10)"


@pytest.mark.parametrize(
    "center, terms, text",
    [
        (0.0, 10, "PowerSeries(center=0, terms=10)"),
        (0.0, 0, "PowerSeries(center=0, terms=0)"),
        (1.5, 1, "PowerSeries(center=1.5, terms=1)"),
        (-2.5, 2, "PowerSeries(center=-2.5, terms=2)"),
        (1.0 / 3.0, 3, "PowerSeries(center=0.333333, terms=3)"),
        (1e6, 1, "PowerSeries(center=1e+06, terms=1)"),
        (1e-5, 1, "PowerSeries(center=1e-05, terms=1)"),
        (123456.0, 1, "PowerSeries(center=123456, terms=1)"),
        (0.0001, 1, "PowerSeries(center=0.0001, terms=1)"),
        (-0.0, 1, "PowerSeries(center=-0, terms=1)"),
        (INF, 1, "PowerSeries(center=inf, terms=1)"),
        (-INF, 1, "PowerSeries(center=-inf, terms=1)"),
        (NAN, 1, "PowerSeries(center=nan, terms=1)"),
        (NEGATIVE_NAN, 1, "PowerSeries(center=nan, terms=1)"),
    ],
    ids=[
        "zero",
        "empty",
        "one-and-a-half",
        "negative",
        "third",
        "million",
        "small",
        "six-digits",
        "smallest-plain",
        "negative-zero",
        "inf",
        "minus-inf",
        "nan",
        "negative-nan",
    ],
)
def test_power_series_text_form(mod, center, terms, text):
    series = mod.PowerSeries([1.0] * terms, center)
    assert repr(series) == text
    assert str(series) == text


@pytest.mark.parametrize(
    "call",
    [
        lambda P: P(coefficients=[1.0], center=0.0),
        lambda P: P([1.0], center=0.0),
        lambda P: P([1.0]),
        lambda P: P(),
        lambda P: P([1.0], 0.0, 1.0),
        lambda P: P([1.0], "0"),
        lambda P: P(None, 0.0),
        lambda P: P([1.0], 0.0)(x=1.0),
        lambda P: P([1.0], 0.0)(),
        lambda P: P([1.0], 0.0)(1.0, 2.0),
        lambda P: P([1.0], 0.0)("1"),
    ],
    ids=[
        "keywords",
        "centre-keyword",
        "no-centre",
        "no-arguments",
        "extra-argument",
        "str-centre",
        "none-list",
        "call-keyword",
        "call-nothing",
        "call-two",
        "call-str",
    ],
)
def test_power_series_arguments_are_positional_and_typed(mod, call):
    with pytest.raises(TypeError):
        call(mod.PowerSeries)


def test_power_series_is_read_only_and_hands_out_copies(mod):
    given = [1.0, 2.0]
    series = mod.PowerSeries(given, 0.0)
    given.append(3.0)
    first = series.coefficients
    first.append(4.0)
    assert series.coefficients == [1.0, 2.0]
    assert series.coefficients is not series.coefficients
    for name, value in [("coefficients", [5.0]), ("center", 1.0), ("extra", 1)]:
        with pytest.raises(AttributeError):
            setattr(series, name, value)
    assert not hasattr(series, "__dict__")


def test_power_series_keeps_non_finite_values(mod):
    series = mod.PowerSeries([NAN, INF, -INF], NAN)
    coefficients = series.coefficients
    assert math.isnan(coefficients[0]) and coefficients[1:] == [INF, -INF]
    assert math.isnan(series.center)


# --- errors and argument conversion -----------------------------------------------


@pytest.mark.parametrize(
    "call, error, message, points",
    [
        (lambda m, f: m.taylor(f, 0.5, 0), ValueError, TERMS_MESSAGE, []),
        (lambda m, f: m.taylor(f, 0.5, -3), ValueError, TERMS_MESSAGE, []),
        (lambda m, f: m.maclaurin(f, 0), ValueError, TERMS_MESSAGE, []),
        (lambda m, f: m.taylor_eval(f, 0.5, 1.0, 0), ValueError, TERMS_MESSAGE, []),
        (lambda m, f: m.taylor_series(f, 0.5, n=0), ValueError, TERMS_MESSAGE, []),
        (lambda m, f: m.taylor(f, 0.5, 2, 0.0), ValueError, STEP_MESSAGE, [0.5]),
        (lambda m, f: m.taylor(f, 0.5, 2, -0.0), ValueError, STEP_MESSAGE, [0.5]),
        (lambda m, f: m.taylor(f, 0.5, 5, -1e-06), ValueError, STEP_MESSAGE, [0.5]),
        (lambda m, f: m.maclaurin(f, 3, 0.0), ValueError, STEP_MESSAGE, [0.0]),
        (lambda m, f: m.taylor_eval(f, 0.5, 1.0, 2, 0.0), ValueError, STEP_MESSAGE, [0.5]),
        (lambda m, f: m.taylor_series(f, 0.5, 2, 0.0), ValueError, STEP_MESSAGE, [0.5]),
        (lambda m, f: m.taylor(f, 0.0, INT_MAX, 0.0), ValueError, STEP_MESSAGE, [0.0]),
        (lambda m, f: m.maclaurin(f, INT_MAX, -1.0), ValueError, STEP_MESSAGE, [0.0]),
        (lambda m, f: m.taylor_eval(f, 0.0, 1.0, INT_MAX, 0.0), ValueError, STEP_MESSAGE, [0.0]),
        (lambda m, f: m.taylor_series(f, 0.0, INT_MAX, 0.0), ValueError, STEP_MESSAGE, [0.0]),
        (lambda m, f: m.taylor_error(f, 0.0, 1.0, -2), ValueError, ORDER_MESSAGE, []),
        (lambda m, f: m.taylor_error(f, 0.0, 1.0, -(2**31)), ValueError, ORDER_MESSAGE, []),
        (lambda m, f: m.taylor_error(f, 0.0, 1.0, INT_MAX), ValueError, ORDER_MESSAGE, []),
        (lambda m, f: m.taylor_error(f, 0.0, 1.0, 3, 0.0), ValueError, STEP_MESSAGE, []),
        (lambda m, f: m.taylor_error(f, 0.0, 1.0, 0, -1.0), ValueError, STEP_MESSAGE, []),
        (lambda m, f: m.taylor(None, 0.5, 0), ValueError, TERMS_MESSAGE, []),
        (lambda m, f: m.taylor_error(None, 0.5, 1.0, 2, 0.0), ValueError, STEP_MESSAGE, []),
        (lambda m, f: m.taylor(None, 0.5, 3), RuntimeError, None, []),
        (lambda m, f: m.taylor_series(None, 0.5), RuntimeError, None, []),
        (lambda m, f: m.taylor(f, 0.5, 2.0), TypeError, None, []),
        (lambda m, f: m.taylor(f, 0.5, 2**31), TypeError, None, []),
        (lambda m, f: m.taylor_error(f, 0.5, 1.0, -(2**31) - 1), TypeError, None, []),
        (lambda m, f: m.taylor(f, 0.5, terms=3), TypeError, None, []),
        (lambda m, f: m.taylor(f), TypeError, None, []),
        (lambda m, f: m.taylor_eval(f, 0.5, "1"), TypeError, None, []),
        (lambda m, f: m.taylor(5, 0.5), TypeError, None, []),
    ],
    ids=[
        "taylor-zero-terms",
        "taylor-negative-terms",
        "maclaurin-zero-terms",
        "taylor_eval-zero-terms",
        "taylor_series-zero-terms",
        "taylor-zero-step",
        "taylor-negative-zero-step",
        "taylor-negative-step",
        "maclaurin-zero-step",
        "taylor_eval-zero-step",
        "taylor_series-zero-step",
        "taylor-int-max-terms",
        "maclaurin-int-max-terms",
        "taylor_eval-int-max-terms",
        "taylor_series-int-max-terms",
        "taylor_error-order-below-zero",
        "taylor_error-int-min",
        "taylor_error-int-max",
        "taylor_error-zero-step",
        "taylor_error-negative-step",
        "none-zero-terms",
        "none-zero-step",
        "none-evaluated",
        "none-evaluated-series",
        "float-terms",
        "terms-beyond-int",
        "order-below-int",
        "unknown-keyword",
        "missing-centre",
        "str-point",
        "not-callable",
    ],
)
def test_errors_come_before_any_further_evaluation(mod, record, call, error, message, points):
    f = record(math.sin)
    with pytest.raises(error) as raised:
        call(mod, f)
    if message is not None:
        assert str(raised.value) == message
    assert f.points == points


@pytest.mark.parametrize(
    "call",
    [
        lambda m, f: m.taylor(f, 0.5, 4, 0.01),
        lambda m, f: m.taylor_eval(f, 0.5, 1.0, 4, 0.01),
        lambda m, f: m.taylor_error(f, 0.5, 1.0, 4, 0.01),
        lambda m, f: m.taylor_series(f, 0.5, 4, 0.01),
    ],
    ids=["taylor", "taylor_eval", "taylor_error", "taylor_series"],
)
def test_an_error_of_f_ends_the_computation_at_that_call(mod, record, call):
    error = ZeroDivisionError("third call")

    def function(t):
        if f.calls == 3:
            raise error
        return t

    f = record(function)
    with pytest.raises(ZeroDivisionError) as raised:
        call(mod, f)
    assert raised.value is error
    assert f.calls == 3


@pytest.fixture(
    params=[
        lambda m, c: m.radius_of_convergence(c),
        lambda m, c: m.taylor_eval_with_coeffs(c, 1.0, 3.0),
        lambda m, c: m.PowerSeries(c, 1.0)(3.0),
        lambda m, c: m.PowerSeries(c, 1.0).coefficients,
    ],
    ids=["radius", "with_coeffs", "PowerSeries-call", "PowerSeries-coefficients"],
)
def takes_coefficients(request, mod):
    return lambda coefficients: request.param(mod, coefficients)


@pytest.mark.parametrize(
    "coefficients, as_list",
    [
        ((1.0, 2.0, 3.0), [1.0, 2.0, 3.0]),
        (range(1, 4), [1.0, 2.0, 3.0]),
        ([1, True, 3], [1.0, 1.0, 3.0]),
        (bytearray(b"\x01\x02"), [1.0, 2.0]),
    ],
    ids=["tuple", "range", "ints-and-bool", "bytearray"],
)
def test_any_sequence_of_numbers_is_a_coefficient_list(takes_coefficients, coefficients, as_list):
    assert takes_coefficients(coefficients) == takes_coefficients(as_list)


@pytest.mark.parametrize("dtype", ["float64", "int64", "float32"])
def test_numpy_array_is_a_coefficient_list(takes_coefficients, dtype):
    numpy = pytest.importorskip("numpy")
    coefficients = numpy.array([1.0, 2.0, 3.0], dtype=dtype)
    assert takes_coefficients(coefficients) == takes_coefficients([1.0, 2.0, 3.0])


@pytest.mark.parametrize(
    "coefficients",
    [{1.0, 2.0}, {1.0: 2.0}, (c for c in [1.0]), iter([1.0]), "12", b"12", [1.0, "2"], [1.0, None], None, 1.0],
    ids=["set", "dict", "generator", "iterator", "str", "bytes", "str-element", "none-element", "none", "float"],
)
def test_other_objects_are_refused_as_coefficient_lists(takes_coefficients, coefficients):
    with pytest.raises(TypeError):
        takes_coefficients(coefficients)


# --- registration ----------------------------------------------------------------------------

SERIES_ENTRIES = [
    "taylor",
    "maclaurin",
    "taylor_eval",
    "taylor_eval_with_coeffs",
    "taylor_error",
    "radius_of_convergence",
    "PowerSeries",
    "taylor_series",
]


TAYLOR_DOC = (
    "\n"
    "        Compute Taylor series coefficients around point a.\n"
    "\n"
    "        Returns coefficients c_0, c_1, ..., c_{n-1} where:\n"
    "        f(x) ≈ c_0 + c_1*(x-a) + c_2*(x-a)² + ... + c_{n-1}*(x-a)^{n-1}\n"
    "\n"
    "        Parameters\n"
    "        ----------\n"
    "        f : callable\n"
    "            The function to expand.\n"
    "        a : float\n"
    "            Center point of the expansion.\n"
    "        n : int, optional\n"
    "            Number of terms (default: 10).\n"
    "        h : float, optional\n"
    "            Step size for derivative computation (default: 1e-3).\n"
    "\n"
    "        Returns\n"
    "        -------\n"
    "        list of float\n"
    "            Taylor coefficients [c_0, c_1, ..., c_{n-1}].\n"
    "\n"
    "        Examples\n"
    "        --------\n"
    "        >>> import orvane\n"
    "        >>> import math\n"
    "        >>> f = math.exp  # e^x\n"
    "        >>> coeffs = orvane.taylor(f, 0.0, 5)  # Maclaurin series\n"
    "        >>> coeffs  # Should be [1, 1, 0.5, 0.166..., 0.041...]\n"
    "    "
)

TAYLOR_EVAL_DOC = (
    "\n"
    "        Evaluate Taylor polynomial approximation at point x.\n"
    "\n"
    "        Parameters\n"
    "        ----------\n"
    "        f : callable\n"
    "            The function to approximate.\n"
    "        a : float\n"
    "            Center point of the Taylor expansion.\n"
    "        x : float\n"
    "            Point at which to evaluate the approximation.\n"
    "        n : int, optional\n"
    "            Number of terms (default: 10).\n"
    "        h : float, optional\n"
    "            Step size for derivative computation (default: 1e-3).\n"
    "\n"
    "        Returns\n"
    "        -------\n"
    "        float\n"
    "            Taylor polynomial approximation of f(x).\n"
    "\n"
    "        Examples\n"
    "        --------\n"
    "        >>> import orvane\n"
    "        >>> import math\n"
    "        >>> f = math.sin\n"
    "        >>> approx = orvane.taylor_eval(f, 0.0, 0.5, n=5)\n"
    "        >>> actual = math.sin(0.5)\n"
    "        >>> abs(approx - actual) < 0.001\n"
    "        True\n"
    "    "
)

TAYLOR_SERIES_DOC = (
    "\n"
    "        Create a PowerSeries object representing the Taylor expansion of f around a.\n"
    "\n"
    "        The returned object is callable and can be used to evaluate the series.\n"
    "\n"
    "        Parameters\n"
    "        ----------\n"
    "        f : callable\n"
    "            The function to expand.\n"
    "        a : float\n"
    "            Center point.\n"
    "        n : int, optional\n"
    "            Number of terms (default: 10).\n"
    "        h : float, optional\n"
    "            Step size for derivatives (default: 1e-3).\n"
    "\n"
    "        Returns\n"
    "        -------\n"
    "        PowerSeries\n"
    "            A callable power series object.\n"
    "\n"
    "        Examples\n"
    "        --------\n"
    "        >>> import orvane\n"
    "        >>> import math\n"
    "        >>> series = orvane.taylor_series(math.sin, 0.0, n=10)\n"
    "        >>> series(0.5)  # Evaluate at x=0.5\n"
    "    "
)

DOCSTRINGS = {
    "taylor": (
        "taylor(f: Callable[[float], float], a: float, n: int = 10, h: float = 0.001) -> List[float]",
        TAYLOR_DOC,
    ),
    "maclaurin": (
        "maclaurin(f: Callable[[float], float], n: int = 10, h: float = 0.001) -> List[float]",
        "Compute Maclaurin series coefficients (Taylor series around x=0).",
    ),
    "taylor_eval": (
        "taylor_eval(f: Callable[[float], float], a: float, x: float, n: int = 10, h: float = 0.001) -> float",
        TAYLOR_EVAL_DOC,
    ),
    "taylor_eval_with_coeffs": (
        "taylor_eval_with_coeffs(coefficients: List[float], a: float, x: float) -> float",
        "Evaluate Taylor polynomial using pre-computed coefficients.",
    ),
    "taylor_error": (
        "taylor_error(f: Callable[[float], float], a: float, x: float, n: int = 10, h: float = 0.001) -> float",
        "Estimate the error in Taylor approximation using Lagrange remainder.",
    ),
    "radius_of_convergence": (
        "radius_of_convergence(coefficients: List[float]) -> float",
        "Estimate the radius of convergence for a Taylor series from its coefficients.",
    ),
    "taylor_series": (
        "taylor_series(f: Callable[[float], float], a: float, n: int = 10, h: float = 0.001)"
        " -> _orvane_core.PowerSeries",
        TAYLOR_SERIES_DOC,
    ),
}

POWER_SERIES_MEMBERS = {
    "__init__": "__init__(self: _orvane_core.PowerSeries, arg0: List[float], arg1: float) -> None",
    "__call__": "__call__(self: _orvane_core.PowerSeries, arg0: float) -> float",
    "__repr__": "__repr__(self: _orvane_core.PowerSeries) -> str",
}


def test_series_entries_are_registered_last_and_in_order():
    names = [name for name in vars(_orvane_core) if not name.startswith("__")]
    assert names[-len(SERIES_ENTRIES) :] == SERIES_ENTRIES


def test_package_re_exports_the_series_entries():
    for name in SERIES_ENTRIES:
        assert name in orvane.__all__
        assert getattr(orvane, name) is getattr(_orvane_core, name)


def test_docstrings(mod):
    for name, (signature, doc) in DOCSTRINGS.items():
        assert getattr(mod, name).__doc__ == signature + "\n\n" + doc + "\n", name
        assert getattr(mod, name).__name__ == name
        assert getattr(mod, name).__module__ == "_orvane_core"
    cls = mod.PowerSeries
    assert cls.__doc__ == "A power series representation"
    assert cls.__module__ == "_orvane_core"
    for member, signature in POWER_SERIES_MEMBERS.items():
        assert getattr(cls, member).__doc__ == signature + "\n", member
