"""orvane.precise.taylor: coefficients with errors, the radius, f's domain, the result type."""

import contextlib
import copy
import ctypes
import math
import pickle
import threading
import warnings

import numpy as np
import pytest

from orvane.precise import AccuracyWarning, TaylorEstimate, taylor


@contextlib.contextmanager
def tolerating_shortfall():
    """High coefficients near a singularity may fall short of the default tolerance."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", AccuracyWarning)
        yield


def binomial_half(k):
    """c_k of sqrt(1 + x) about 0."""
    return math.prod(0.5 - i for i in range(k)) / math.factorial(k)


# name: (f, a, exact c_0 .. c_9, radius of convergence)
EXPANSIONS = {
    "exp at 0": (math.exp, 0.0, [1 / math.factorial(k) for k in range(10)], math.inf),
    "sin at 0": (math.sin, 0.0, [0.0 if k % 2 == 0 else (-1) ** (k // 2) / math.factorial(k) for k in range(10)], math.inf),
    "cos at 0": (math.cos, 0.0, [0.0 if k % 2 else (-1) ** (k // 2) / math.factorial(k) for k in range(10)], math.inf),
    "log1p at 0": (math.log1p, 0.0, [0.0] + [(-1) ** (k + 1) / k for k in range(1, 10)], 1.0),
    "1/(1-x) at -0.5": (lambda x: 1 / (1 - x), -0.5, [1.5 ** -(k + 1) for k in range(10)], 1.5),
    "sqrt(1+x) at 0": (lambda x: math.sqrt(1 + x), 0.0, [binomial_half(k) for k in range(10)], 1.0),
    "1/(1+x^2) at 0": (lambda x: 1 / (1 + x * x), 0.0, [0.0 if k % 2 else (-1) ** (k // 2) for k in range(10)], 1.0),
    "log at 2": (math.log, 2.0, [math.log(2)] + [(-1) ** (k + 1) / (k * 2**k) for k in range(1, 10)], 2.0),
}


@pytest.mark.parametrize("f, a, exact, radius", EXPANSIONS.values(), ids=EXPANSIONS.keys())
def test_coefficients_are_within_their_errors_and_the_radius_within_a_quarter(f, a, exact, radius):
    with tolerating_shortfall():
        t = taylor(f, a, 10)
    assert t.center == a and len(t.coefficients) == len(t.errors) == 10
    for k, (c, e, x) in enumerate(zip(t.coefficients, t.errors, exact)):
        assert abs(c - x) <= e, k
        assert abs(c - x) <= 1e-6 * abs(x) + 1e-9, k
    if math.isinf(radius):
        assert t.radius == math.inf
    else:
        assert t.radius == pytest.approx(radius, rel=0.25)


@pytest.mark.parametrize(
    "f, a, radius",
    [
        (math.gamma, 2.0, 2.0),
        (math.atan, 1.0, math.sqrt(2)),
        (lambda x: 1 / (x * x + 0.01), 0.0, 0.1),
        (lambda x: 1 / (1 + x**4), 0.0, 1.0),
    ],
    ids=["gamma about 2 (came out entire)", "atan about 1 (vanishing c_4, c_8)", "poles at +-0.1i", "1/(1+x^4) (was NaN)"],
)
def test_radius_where_early_ratios_mislead_or_coefficients_vanish(f, a, radius):
    with tolerating_shortfall():
        assert taylor(f, a).radius == pytest.approx(radius, rel=0.25)


def test_an_entire_function_meets_the_default_tolerance_without_warning():
    t = taylor(math.exp, 0.0, 10)
    assert t.converged and t.radius == math.inf
    assert t.coefficients[9] == pytest.approx(1 / math.factorial(9), rel=1e-6)


def test_a_polynomial_comes_out_exact_with_an_infinite_radius():
    t = taylor(lambda x: x**3 - 2 * x + 1, 0.5, 6)
    assert t.coefficients == pytest.approx([0.125, -1.25, 1.5, 1.0, 0.0, 0.0], abs=1e-12)
    assert t.radius == math.inf


@pytest.mark.parametrize(
    "f, a, inside",
    [
        (math.log1p, 0.0, lambda x: x > -1),
        (math.log, 2.0, lambda x: x > 0),
        (lambda x: math.sqrt(1 - x * x), 0.0, lambda x: -1 <= x <= 1),
        (lambda x: math.nan if x >= 0.3 else 1 / (1 - x), 0.0, lambda x: True),
    ],
    ids=["log1p raises below -1", "log raises below 0", "sqrt raises beyond 1", "NaN from 0.3 on"],
)
def test_a_domain_error_or_nan_narrows_the_interval_instead_of_failing(record, f, a, inside):
    """taylor(math.log1p, 0.0, 20) used to evaluate log1p at -1.086 and raise."""
    g = record(f)
    with tolerating_shortfall():
        t = taylor(g, a, 20)
    assert all(math.isfinite(c) for c in t.coefficients)
    assert t.evaluations == g.calls <= 10_000


def test_log1p_to_20_terms_keeps_four_digits_to_c9():
    with tolerating_shortfall():
        t = taylor(math.log1p, 0.0, 20)
    for k in range(1, 10):
        assert t.coefficients[k] == pytest.approx((-1) ** (k + 1) / k, rel=1e-4)


def test_nan_everywhere_warns_and_returns_nan():
    with pytest.warns(AccuracyWarning, match="NaN") as caught:
        t = taylor(lambda x: math.nan, 1.0, 3)
    assert caught[0].filename == __file__
    assert all(math.isnan(c) for c in t.coefficients) and t.errors == (math.inf,) * 3
    assert not t.converged and math.isnan(t.radius)


def test_a_function_not_analytic_at_a_says_its_series_does_not_settle():
    with pytest.warns(AccuracyWarning, match="do not settle"):
        t = taylor(abs, 0.0, 4)
    assert math.isnan(t.radius) and not t.converged
    assert t.errors[2] > 1.0


@pytest.mark.parametrize(
    "f, a, exact",
    [
        (lambda x: math.exp(50 * x), 0.0, [50.0**k / math.factorial(k) for k in range(10)]),
        (lambda x: 1 / (1 + x**4), 0.0, [1.0, 0, 0, 0, -1.0, 0, 0, 0, 1.0, 0]),
        (lambda x: 1 / (x - 1e-4), 0.0, [-(1e4 ** (k + 1)) for k in range(10)]),
    ],
    ids=["exp(50x): values dwarf the first coefficients", "1/(1+x^4): three in four vanish", "pole at 1e-4"],
)
def test_scales_far_from_one(f, a, exact):
    with tolerating_shortfall():
        t = taylor(f, a)
    for c, e, x in zip(t.coefficients, t.errors, exact):
        assert abs(c - x) <= e
        assert c == pytest.approx(x, rel=1e-6, abs=1e-9)


def test_an_unmet_tolerance_warns_at_the_callers_line():
    with pytest.warns(AccuracyWarning, match="rounding") as caught:
        t = taylor(math.log1p, 0.0, 10, rtol=1e-14)
    assert caught[0].filename == __file__
    assert not t.converged


def test_max_evaluations_bounds_the_work_and_says_so(record):
    g = record(math.exp)
    with pytest.warns(AccuracyWarning, match="max_evaluations"):
        t = taylor(g, 0.0, 10, max_evaluations=40)
    assert g.calls == t.evaluations <= 40
    assert t.coefficients[0] == pytest.approx(1.0, rel=1e-12)


@pytest.mark.parametrize(
    "arguments, error",
    [
        ((0.0, 0), ValueError),
        ((0.0, -1), ValueError),
        ((0.0, 129), ValueError),
        ((0.0, 10**30), ValueError),
        ((math.nan, 5), ValueError),
        ((math.inf, 5), ValueError),
        ((0.0, 5, {"rtol": 0.0}), ValueError),
        ((0.0, 5, {"rtol": -1e-8}), ValueError),
        ((0.0, 5, {"rtol": math.nan}), ValueError),
        ((0.0, 5, {"max_evaluations": 16}), ValueError),
        ((0.0, 2.5), TypeError),
        (("0", 5), TypeError),
        ((None, 5), TypeError),
        ((0.0, 5, {"rtol": "1e-8"}), TypeError),
    ],
    ids=lambda v: repr(v),
)
def test_bad_arguments_are_refused_before_any_evaluation(record, arguments, error):
    g = record(math.exp)
    *positional, options = arguments if isinstance(arguments[-1], dict) else (*arguments, {})
    with pytest.raises(error):
        taylor(g, *positional, **options)
    assert g.points == []


def test_errors_from_f_other_than_domain_errors_propagate():
    def f(x):
        raise RuntimeError("boom")

    with pytest.raises(RuntimeError, match="boom"):
        taylor(f, 0.0)
    with pytest.raises(KeyboardInterrupt):
        taylor(lambda x: (_ for _ in ()).throw(KeyboardInterrupt), 0.0)


def test_a_vectorized_f_gets_whole_steps_of_distinct_points():
    sizes = []

    def f(x):
        sizes.append(x.shape)
        return np.exp(x)

    assert taylor(f, 0.0, vectorized=True) == taylor(math.exp, 0.0)
    assert sizes[0] == (17,) and all(len(s) == 1 for s in sizes)


def test_a_compiled_callable_gives_the_same_coefficients_from_threads():
    libm = ctypes.CDLL("libm.so.6")
    exp = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)(("exp", libm))
    expected = taylor(math.exp, 0.5)
    found = []
    threads = [threading.Thread(target=lambda: found.append(taylor(exp, 0.5))) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert found == [expected] * 4


def test_a_taylor_estimate_is_an_immutable_picklable_value():
    t = TaylorEstimate((1.0, 0.1, 1 / 3), (0.0, 1e-17, 2e-16), 0.5, math.inf, 40, True)
    assert pickle.loads(pickle.dumps(t)) == t == copy.deepcopy(t)
    assert repr(t) == (
        "TaylorEstimate(coefficients=(1.0, 0.1, 0.3333333333333333), errors=(0.0, 1e-17, 2e-16), "
        "center=0.5, radius=inf, evaluations=40, converged=True)"
    )
    with pytest.raises(AttributeError):
        t.center = 0.0


def test_calling_an_estimate_evaluates_the_polynomial_at_a_float_or_an_array():
    t = TaylorEstimate((1.0, 2.0, 3.0), (0.0, 0.0, 0.0), 1.0, math.inf, 0, True)
    assert t(3.0) == 1 + 2 * 2 + 3 * 4 and t(1) == 1.0
    x = np.array([[0.0, 1.0], [2.0, 3.0]])
    np.testing.assert_array_equal(t(x), 1 + 2 * (x - 1) + 3 * (x - 1) ** 2)
    assert taylor(math.sin, 0.0, 12)(0.5) == pytest.approx(math.sin(0.5), rel=1e-12)


# About a large centre, narrow intervals round their nodes onto a few doubles: their values
# used to give c_k = 0 for k >= 1 with tiny errors, converged, radius inf.
def test_rounded_sample_points_used_to_give_zero_coefficients_converged():
    a = 1e8  # doubles 1.5e-8 apart
    result = taylor(math.sin, a, 3)
    exact = [math.sin(a), math.cos(a), -math.sin(a) / 2.0]
    assert result.converged and result.radius == math.inf
    assert all(abs(c - e) <= error for c, e, error in zip(result.coefficients, exact, result.errors))


def test_a_centre_where_doubles_cannot_resolve_f_is_flagged():
    # Doubles near 1e15 are 0.125 apart: every interval narrow enough for sin rounds its nodes.
    with pytest.warns(AccuracyWarning, match="resolve"):
        result = taylor(math.sin, 1e15, 3)
    assert not result.converged and result.errors == (math.inf,) * 3


@pytest.mark.parametrize("f", [math.sin, math.tan, math.atan, math.sinh], ids=["sin", "tan", "atan", "sinh"])
def test_taylor_of_an_odd_function_used_to_read_before_its_errors(f):
    # Every other coefficient is zero, so the radius estimate steps by two from index 1: it
    # looked at index -1 before testing it (a heap overflow under AddressSanitizer).
    with tolerating_shortfall():
        result = taylor(f, 0.0)
    assert all(math.isfinite(c) for c in result.coefficients)
    assert result.coefficients[1] == pytest.approx(1.0, rel=1e-6)


@pytest.mark.parametrize("analytic", [False, True], ids=["real", "analytic"])
@pytest.mark.parametrize(
    ("f", "radius"),
    [(lambda x: np.exp(np.sin(x)), math.inf), (lambda x: np.exp(1 / (x - 2)), 2.0)],
    ids=["entire-of-infinite-order-used-to-get-2.9", "essential-singularity-used-to-get-inf"],
)
def test_radius_of_convergence_of_functions_far_from_a_pole(f, radius, analytic):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", AccuracyWarning)
        found = taylor(f, 0.0, 20, analytic=analytic).radius
    assert found == radius or found == pytest.approx(radius, rel=0.1)
