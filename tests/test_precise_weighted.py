"""orvane.precise.integral with weight= (Fourier weights, principal values) and period=, and the
plain integral whose tail oscillates."""

import math
import warnings

import numpy as np
import pytest
import scipy.special

from orvane.precise import AccuracyWarning, integral


def exp_cos(w):  # the integral over [0, 1] of e^x cos(w x)
    return (math.e * (math.cos(w) + w * math.sin(w)) - 1.0) / (1.0 + w * w)


# f, a, b, weight, exact.
FOURIER = {
    **{f"e^x cos({w:g} x) on [0, 1]": (math.exp, 0.0, 1.0, ("cos", w), exp_cos(w)) for w in (1.0, 30.0, 1e4, 1e7)},
    "x sin(50 x) on [0, 1]": (lambda x: x, 0.0, 1.0, ("sin", 50.0), (math.sin(50.0) - 50.0 * math.cos(50.0)) / 2500.0),
    "negative omega": (lambda x: x, 0.0, 1.0, ("sin", -50.0), -(math.sin(50.0) - 50.0 * math.cos(50.0)) / 2500.0),
    "reversed bounds": (math.exp, 1.0, 0.0, ("cos", 30.0), -exp_cos(30.0)),
    "cos x / (1 + x^2) on [0, inf)": (lambda x: 1.0 / (1.0 + x * x), 0.0, math.inf, ("cos", 1.0), math.pi / 2.0 / math.e),
    # Its cycles' errors all sit at rounding level: they used to halve without end.
    "cos(x) / x^2 on [1, inf)": (lambda x: 1.0 / (x * x), 1.0, math.inf, ("cos", 1.0), -0.08441095055957389),
    "e^-|x| cos 3x on (-inf, inf)": (lambda x: math.exp(-abs(x)), -math.inf, math.inf, ("cos", 3.0), 0.2),
    "e^x sin 2x on (-inf, 0]": (math.exp, -math.inf, 0.0, ("sin", 2.0), -0.4),
    "omega 0 is the plain integral": (math.exp, 0.0, 1.0, ("cos", 0.0), math.e - 1.0),
    "PV 1 / (x (5x^3 + 6)) on [-1, 5]": (lambda x: 1.0 / (5.0 * x**3 + 6.0), -1.0, 5.0, ("cauchy", 0.0),
                                         math.log(125.0 / 631.0) / 18.0),
    "PV e^x / x on [-1, 1]": (math.exp, -1.0, 1.0, ("cauchy", 0.0), 2.1145017507514571),
    "PV 1 / (x - 0.3), off centre": (lambda x: 1.0, 0.0, 1.0, ("cauchy", 0.3), math.log(7.0 / 3.0)),
}


@pytest.mark.parametrize("case", FOURIER.values(), ids=FOURIER.keys())
def test_weighted_integrals_are_accurate_and_the_error_bounds_the_true_error(case):
    f, a, b, weight, exact = case
    result = integral(f, a, b, weight=weight, rtol=1e-12)
    assert result.converged
    assert abs(result.value - exact) <= max(result.error, 1e-15 * abs(exact))
    assert result.value == pytest.approx(exact, rel=1e-12)


def test_the_cost_of_a_fourier_weight_does_not_grow_with_omega():
    counts = [integral(math.exp, 0.0, 1.0, weight=("cos", w)).evaluations for w in (10.0, 1e3, 1e5, 1e7)]
    assert len(set(counts)) == 1 and counts[0] <= 75


def test_a_principal_value_falls_back_to_the_subtracted_integrand_where_f_is_not_finite_at_a_node(record):
    f = record(lambda x: math.nan if x == 0.5 else math.exp(x))
    result = integral(f, -1.0, 2.0, weight=("cauchy", 0.5), rtol=1e-12)
    exact = 5.607803953633483
    # e^c (Ei(3/2) - Ei(-3/2)), from x - c = u.
    assert result.converged and result.value == pytest.approx(exact, rel=1e-12)
    assert min(f.points) >= -1.0 and max(f.points) <= 2.0


def log_sin(w):  # the integral over [0, 1] of log(x) sin(w x)
    return (scipy.special.sici(w)[1] - np.euler_gamma - math.log(w)) / w


def log_cos(w):  # the integral over [0, 1] of log(x) cos(w x)
    return -scipy.special.sici(w)[0] / w


def inverse_sqrt_cos(w):  # the integral over [0, 1] of cos(w x) / sqrt(x)
    return math.sqrt(2 * math.pi / w) * scipy.special.fresnel(math.sqrt(2 * w / math.pi))[1]


# f singular at a finite end, which it must never be evaluated at: f, a, b, weight, exact.
SINGULAR_ENDS = {
    "log(x) cos(100 x) on [0, 1]": (math.log, 0.0, 1.0, ("cos", 100.0), log_cos(100.0)),
    "log(x) sin(10 pi x) on [0, 1]": (math.log, 0.0, 1.0, ("sin", 10 * math.pi), log_sin(10 * math.pi)),
    "x^-1/2 cos(1e3 x) on [0, 1]": (lambda x: 1 / math.sqrt(x), 0.0, 1.0, ("cos", 1e3), inverse_sqrt_cos(1e3)),
    "log(1 - x) cos(30 x), singular at the upper end": (
        lambda x: math.log(1.0 - x), 0.0, 1.0, ("cos", 30.0),
        math.cos(30.0) * log_cos(30.0) + math.sin(30.0) * log_sin(30.0)),
    "x^-1/2 cos x on [0, inf)": (lambda x: 1 / math.sqrt(x), 0.0, math.inf, ("cos", 1.0), math.sqrt(math.pi / 2)),
}


@pytest.mark.parametrize("case", SINGULAR_ENDS.values(), ids=SINGULAR_ENDS.keys())
def test_a_fourier_weight_never_evaluates_f_at_a_finite_end(case, record):
    f, a, b, weight, exact = case
    g = record(f)
    result = integral(g, a, b, weight=weight, rtol=1e-12)
    assert result.converged and abs(result.value - exact) <= result.error
    assert result.value == pytest.approx(exact, rel=1e-11)
    assert a not in g.points and b not in g.points


def test_a_fourier_integral_that_diverges_at_an_end_is_flagged():
    with pytest.warns(AccuracyWarning):
        result = integral(lambda x: 1 / x, 0.0, 1.0, weight=("cos", 10.0))
    assert not result.converged


@pytest.mark.parametrize("weight", [("cos", 10.0), ("sin", 1e3)], ids=["cos", "sin"])
def test_a_nan_from_f_in_the_first_fourier_rule_used_to_crash(weight):
    with pytest.warns(AccuracyWarning):
        result = integral(lambda x: math.nan, 0.0, 1.0, weight=weight)
    assert math.isnan(result.value) and not result.converged


def test_a_phase_beyond_doubles_used_to_converge_to_nan():
    with pytest.warns(AccuracyWarning):
        result = integral(lambda x: 1.0, -1.0, 1.7976931348623157e308, weight=("sin", 4.5e105))
    assert not result.converged


@pytest.mark.parametrize("budget", [25, 60, 400])
def test_a_sum_of_cycles_used_to_spend_past_its_budget(budget):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", AccuracyWarning)
        result = integral(lambda x: math.hypot(x, 1e-200), 0.0, math.inf, weight=("cos", 1e3), max_evaluations=budget)
    assert result.evaluations <= budget


PERIODIC = {
    "sin(x) / x": (lambda x: math.sin(x) / x, 2 * math.pi, math.pi / 2),
    "J0": (scipy.special.j0, 2 * math.pi, 1.0),
    "sin(x) / sqrt(x)": (lambda x: math.sin(x) / math.sqrt(x), 2 * math.pi, math.sqrt(math.pi / 2)),
    "e^(-x/10) cos 2x": (lambda x: math.exp(-x / 10) * math.cos(2 * x), math.pi, 0.1 / 4.01),
}


@pytest.mark.parametrize("case", PERIODIC.values(), ids=PERIODIC.keys())
def test_a_period_hint_sums_half_periods_and_extrapolates(case, record):
    f, period, exact = case
    g = record(f)
    result = integral(g, 0.0, math.inf, period=period, rtol=1e-11)
    assert result.converged and result.evaluations <= 5000
    assert abs(result.value - exact) <= result.error
    assert result.value == pytest.approx(exact, rel=1e-11)
    assert 0.0 not in g.points  # sin(x) / x is not evaluated at 0


def test_a_period_hint_mirrors_an_infinite_lower_end():
    result = integral(lambda x: math.sin(x) / x, -math.inf, math.inf, period=2 * math.pi)
    assert result.value == pytest.approx(math.pi, rel=1e-10)


def test_a_plain_integral_of_an_oscillating_tail_stops_early_and_names_period():
    with pytest.warns(AccuracyWarning, match="period=") as caught:
        result = integral(lambda x: math.sin(x) / x, 0.0, math.inf)
    assert caught[0].filename == __file__
    assert not result.converged and result.evaluations <= 100_000


BAD_ARGUMENTS = {
    "infinite omega": ({"weight": ("cos", math.inf)}, ValueError, "omega"),
    "NaN omega": ({"weight": ("sin", math.nan)}, ValueError, "omega"),
    "unknown weight": ({"weight": ("tan", 1.0)}, ValueError, "weight"),
    "weight not a pair": ({"weight": "cos"}, TypeError, "pair"),
    "parameter as text": ({"weight": ("cos", "1")}, TypeError, "real number"),
    "pole outside": ({"weight": ("cauchy", 2.0)}, ValueError, "pole"),
    "pole at an end": ({"weight": ("cauchy", 0.0)}, ValueError, "pole"),
    "zero period": ({"period": 0.0}, ValueError, "period"),
    "negative period": ({"period": -1.0}, ValueError, "period"),
    "weight and period": ({"weight": ("cos", 1.0), "period": 1.0}, ValueError, "not both"),
    "weight and points": ({"weight": ("cos", 1.0), "points": [0.5]}, ValueError, "points"),
}


@pytest.mark.parametrize("case", BAD_ARGUMENTS.values(), ids=BAD_ARGUMENTS.keys())
def test_bad_arguments_are_refused_before_any_evaluation(case, record):
    options, error, message = case
    f = record(math.exp)
    with pytest.raises(error, match=message):
        integral(f, 0.0, 1.0, **options)
    assert f.calls == 0


def test_the_vectorized_path_agrees_with_the_scalar_one():
    scalar = integral(lambda x: 1.0 / (1.0 + x * x), 0.0, math.inf, weight=("cos", 2.0))
    vectorized = integral(lambda x: 1.0 / (1.0 + x * x), 0.0, math.inf, weight=("cos", 2.0), vectorized=True)
    assert (vectorized.value, vectorized.evaluations) == (scalar.value, scalar.evaluations)
    periodic = integral(lambda x: np.sin(x) / x, 0.0, math.inf, period=2 * math.pi, vectorized=True)
    assert periodic.value == pytest.approx(math.pi / 2, rel=1e-10)


# Cycles of half a period or a whole one that end beyond the largest double used to be sampled
# up to infinity, crashing the process.
@pytest.mark.parametrize("hint", [{"weight": ("cos", 1e-310)}, {"period": 1e308}], ids=["omega", "period"])
def test_cycles_beyond_the_largest_double_used_to_crash(hint):
    with pytest.warns(AccuracyWarning, match="doubles cannot resolve"):
        result = integral(lambda x: math.exp(-x), 0.0, math.inf, **hint)
    assert not result.converged
