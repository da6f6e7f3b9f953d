"""orvane.precise.nsum: sums of published series, divergence, finite ranges, where f is evaluated,
and the three ways of calling f."""

import ctypes
import ctypes.util
import math

import pytest

from orvane.precise import AccuracyWarning, nsum

C_EXP = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)(("exp", ctypes.CDLL(ctypes.util.find_library("m"))))

# f, start, exact: each kind of convergence the method tells apart.
CONVERGENT = {
    "zeta(2), a power": (lambda k: 1.0 / k**2, 1, math.pi**2 / 6.0),
    "zeta(1.1), a slow power": (lambda k: k**-1.1, 1, 10.584448464950801),
    "1/(k+100)^2, a late power": (lambda k: 1.0 / (k + 100.0) ** 2, 0, 0.010050166663333571),
    "1/(k^2+1)": (lambda k: 1.0 / (k * k + 1.0), 0, 0.5 + 0.5 * math.pi / math.tanh(math.pi)),
    "alternating harmonic": (lambda k: (-1.0) ** k / k, 1, -math.log(2.0)),
    "Leibniz": (lambda k: (-1.0) ** k / (2.0 * k + 1.0), 0, math.pi / 4.0),
    "alternating 1/sqrt(k)": (lambda k: (-1.0) ** (k + 1) / math.sqrt(k), 1, (math.sqrt(2.0) - 1.0) * 1.4603545088095868),
    "0.99^k / k, linear": (lambda k: 0.99**k / k, 1, math.log(100.0)),
    "1/k!, fast": (lambda k: 1.0 / math.factorial(int(k)), 0, math.e),
    "finitely many terms": (lambda k: 1.0 if k < 5 else 0.0, -3, 8.0),
}


@pytest.mark.parametrize("case", CONVERGENT.values(), ids=CONVERGENT.keys())
def test_sums_are_accurate_and_the_error_bounds_the_true_error(case):
    f, start, exact = case
    result = nsum(f, start, rtol=1e-13)
    assert result.converged
    assert abs(result.value - exact) <= max(result.error, 2e-16 * abs(exact))
    assert result.value == pytest.approx(exact, rel=1e-13)


DIVERGENT = {
    "harmonic": lambda k: 1.0 / k,
    "constant": lambda k: 1.0,
    "Grandi": lambda k: (-1.0) ** k,
    "1/sqrt(k)": lambda k: k**-0.5,
    "1/(k log k), by the integral test": lambda k: 1.0 / (k * math.log(k)),
    "2^k": lambda k: 2.0**k,
}


@pytest.mark.parametrize("f", DIVERGENT.values(), ids=DIVERGENT.keys())
def test_divergent_series_are_flagged_with_a_warning_that_says_so(f):
    with pytest.warns(AccuracyWarning, match="diverge") as caught:
        result = nsum(f, 2)
    assert caught[0].filename == __file__
    assert not result.converged and result.error == math.inf
    assert result.evaluations <= 100_000


def test_f_gets_integer_floats_and_only_a_power_law_tail_between_integers(record):
    alternating = record(lambda k: (-1.0) ** k / k)
    nsum(alternating, 1)
    assert all(type(k) is float and k.is_integer() for k in alternating.points)
    assert alternating.points[:3] == [1.0, 2.0, 3.0]
    power = record(lambda k: 1.0 / k**2)
    nsum(power, 1)
    between = [k for k in power.points if not k.is_integer()]
    assert between and min(between) > 32.0  # the tail integral starts at the middle term


def test_a_power_law_undefined_between_integers_falls_back_to_integer_terms(record):
    def f(k):
        if not k.is_integer():
            raise ValueError("only integers")
        return 1.0 / k**3

    result = nsum(f, 1, rtol=1e-8)
    assert result.converged and result.value == pytest.approx(1.2020569031595942, rel=1e-8)


def test_a_finite_range_is_summed_exactly_as_far_as_rounding_allows():
    # Terms of alternating sign and wildly different sizes: plain addition loses them all.
    terms = [1e16, 1.0, -1e16, 1.0] * 25_000
    result = nsum(lambda k: terms[int(k)], 0, len(terms) - 1)
    assert result.value == 50_000.0 and result.converged and result.evaluations == len(terms)
    assert nsum(lambda k: k, 1, 10**6).value == 500_000_500_000.0
    assert nsum(lambda k: k, 7, 7).value == 7.0


def test_a_finite_range_beyond_the_budget_returns_the_partial_sum_with_a_warning():
    with pytest.warns(AccuracyWarning, match="max_evaluations"):
        result = nsum(lambda k: 1.0, 1, 10**9, max_evaluations=1000)
    assert result.value == 1000.0 and result.error == math.inf and result.evaluations == 1000


def test_a_nan_term_stops_the_sum(record):
    f = record(lambda k: math.nan if k == 40.0 else 2.0**-k)
    with pytest.warns(AccuracyWarning, match="NaN"):
        result = nsum(f, 0)
    assert math.isnan(result.value) and not result.converged


BAD_ARGUMENTS = {
    "start > stop": ((5, 4), {}, ValueError),
    "non-integer start": ((1.5,), {}, ValueError),
    "infinite start": ((math.inf,), {}, ValueError),
    "non-integer stop": ((1, 2.5), {}, ValueError),
    "start beyond 2**53": ((2**53 + 1,), {}, ValueError),
    "negative rtol": ((1,), {"rtol": -1.0}, ValueError),
    "NaN atol": ((1,), {"atol": math.nan}, ValueError),
    "no budget": ((1,), {"max_evaluations": 0}, ValueError),
    "start as text": (("1",), {}, TypeError),
}


@pytest.mark.parametrize("case", BAD_ARGUMENTS.values(), ids=BAD_ARGUMENTS.keys())
def test_bad_arguments_are_refused_before_any_evaluation(case, record):
    bounds, options, error = case
    f = record(lambda k: 1.0 / k**2)
    with pytest.raises(error):
        nsum(f, *bounds, **options)
    assert f.calls == 0


def test_the_vectorized_and_compiled_paths_agree_with_the_scalar_one():
    shapes = []

    def f(k):
        shapes.append(k.shape)
        return 1.0 / k**2

    scalar = nsum(lambda k: 1.0 / k**2, 1)
    vectorized = nsum(f, 1, vectorized=True)
    assert (vectorized.value, vectorized.evaluations) == (scalar.value, scalar.evaluations)
    assert shapes[0] == (64,)
    compiled = nsum(C_EXP, -40, 0)
    assert compiled.value == pytest.approx(sum(math.exp(k) for k in range(-40, 1)), rel=1e-15)
