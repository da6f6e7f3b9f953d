"""orvane.precise.limit: finite, infinite and non-existent limits, and how sure it is of each."""

import ctypes
import ctypes.util
import math
import pickle
import threading
import warnings

import numpy as np
import pytest

import _orvane_precise
from orvane.precise import AccuracyWarning, LimitEstimate, limit

inf = math.inf
libm = ctypes.CDLL(ctypes.util.find_library("m"))
c_function = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)


@pytest.mark.parametrize(
    ("x", "direction", "options", "message"),
    [
        (math.nan, "both", {}, "NaN"),
        (0.0, "up", {}, "'up'"),
        (0.0, "Left", {}, "'Left'"),
        (inf, "right", {}, r"\+inf"),
        (-inf, "left", {}, "-inf"),
        (0.0, "both", {"rtol": 0.0}, "rtol"),
        (0.0, "both", {"rtol": math.nan}, "rtol"),
        (0.0, "both", {"rtol": inf}, "rtol"),
        (0.0, "both", {"max_evaluations": 1}, "max_evaluations"),
    ],
    ids=["nan-x", "unknown-direction", "capitalised-direction", "right-of-inf", "left-of-minus-inf", "zero-rtol",
         "nan-rtol", "infinite-rtol", "one-evaluation"],
)
def test_bad_arguments_are_refused_before_any_evaluation(record, x, direction, options, message):
    f = record(math.cos)
    with pytest.raises(ValueError, match=message):
        limit(f, x, direction, **options)
    assert f.points == []


def test_a_non_callable_is_refused():
    with pytest.raises(TypeError, match="float"):
        limit(1.0, 0.0)


@pytest.mark.parametrize("x", [0.0, 1.0, -3.5, 1e6])
def test_f_is_never_evaluated_at_x_and_each_side_stays_on_its_side(record, x):
    f = record(lambda t: (t * t - x * x) / (t - x))
    result = limit(f, x)
    assert x not in f.points
    left = f.points[: result.left.evaluations]
    right = f.points[result.left.evaluations :]
    assert all(t < x for t in left) and all(t > x for t in right)
    assert result.value == pytest.approx(2 * x, rel=1e-10, abs=1e-10)


@pytest.mark.parametrize("x", [inf, -inf])
def test_at_infinity_the_walk_heads_outwards_with_the_direction_implied(record, x):
    f = record(lambda t: (2 * t + 1) / (t + 3))
    result = limit(f, x)
    assert result.left is None and result.right is None
    assert all(math.isfinite(t) and t * x > 0 for t in f.points)
    assert all(abs(b) > abs(a) for a, b in zip(f.points, f.points[1:]))
    assert result.value == pytest.approx(2.0, rel=1e-10)
    assert limit(f, x, "left" if x > 0 else "right") == result


# The limits the fixed module gets wrong, with the answer the precise one must give.
@pytest.mark.parametrize(
    ("f", "x", "direction", "value"),
    [
        (lambda t: 1 / t**2, 0.0, "both", inf),
        (math.log, 0.0, "right", -inf),
        (math.sqrt, inf, "both", inf),
        (lambda x: (x**3 + 1) / x**2, inf, "both", inf),
        (lambda x: (1 + 1 / x) ** x, inf, "both", math.e),
        (math.sin, inf, "both", math.nan),
    ],
    ids=["1/t^2-at-0", "log-at-0+", "sqrt-at-inf", "cubic-over-square-at-inf", "compound-interest", "sin-at-inf"],
)
def test_limits_the_fixed_module_gets_wrong(f, x, direction, value):
    result = limit(f, x, direction)
    assert result.converged
    if math.isnan(value):
        assert not result.exists and math.isnan(result.value) and result.error == inf
    elif math.isinf(value):
        assert result.exists and result.value == value and result.error == inf
    else:
        assert result.exists and abs(result.value - value) <= result.error <= 1e-9


# Values that lose digits as the distance shrinks: the estimate comes from before the noise.
@pytest.mark.parametrize(
    ("f", "x", "value"),
    [
        (lambda t: (1 - math.cos(t)) / t**2, 0.0, 0.5),
        (lambda t: (math.exp(t) - 1 - t) / t**2, 0.0, 0.5),
        (lambda t: (math.tan(t) - t) / t**3, 0.0, 1 / 3),
        (lambda x: x * (math.sqrt(x * x + 1) - x), inf, 0.5),
        (lambda x: x * x * (1 - math.cos(1 / x)), inf, 0.5),
        (lambda x: (1 - 2 / x) ** x, -inf, math.exp(-2)),
        # Noise that grows to a division by zero is not an oscillation without bound.
        (lambda t: (math.exp(t) - math.exp(-t) - 2 * t) / (t - math.sin(t)), 0.0, 2.0),
    ],
    ids=["1-cos", "exp-taylor", "tan-taylor", "x-sqrt-difference", "cos-at-inf", "compound-at-minus-inf",
         "noise-to-zero-division"],
)
@pytest.mark.filterwarnings("ignore::orvane.precise.AccuracyWarning")  # some stop just short of rtol=1e-10
def test_cancellation_is_stopped_short_of(f, x, value):
    result = limit(f, x)
    assert abs(result.value - value) <= result.error <= 1e-8 * abs(value)


def test_samples_that_round_to_a_constant_do_not_override_the_estimate_before_them():
    # It used to report 0: sqrt(t^2 + 9) rounds to 3 for |t| < 3e-8, and the samples to exactly 0.
    with pytest.warns(AccuracyWarning, match="rounding"):
        result = limit(lambda t: (math.sqrt(t**2 + 9) - 3) / t**2, 0.0)
    assert abs(result.value - 1 / 6) <= result.error <= 1e-10


def test_too_much_cancellation_warns_and_still_bounds_its_error():
    with pytest.warns(AccuracyWarning, match="rounding") as warned:
        result = limit(lambda t: (math.cos(t) - 1 + t * t / 2) / t**4, 0.0)
    assert warned[0].filename == __file__
    assert not result.converged and result.exists
    assert abs(result.value - 1 / 24) <= result.error <= 1e-6


@pytest.mark.parametrize(
    ("f", "x", "direction", "value"),
    [
        (lambda t: t * math.log(t), 0.0, "right", 0.0),
        (lambda t: t**t, 0.0, "right", 1.0),
        (lambda t: t ** (1 / (1 - t)), 1.0, "right", 1 / math.e),
        (lambda t: math.sqrt(t) * math.sin(1 / t), 0.0, "right", 0.0),
        (lambda t: t * t * math.sin(1 / t), 0.0, "both", 0.0),
        (lambda x: math.log(2 * x) / math.log(x), inf, "left", 1.0),
        (lambda t: 1 / math.log(t), 0.0, "right", 0.0),
        (lambda x: x * math.exp(-x), inf, "both", 0.0),
        # On distances of h 2^-k this used to come out 1.0062 with an error of 2e-15: t floor(1/t) is
        # exactly linear in t along a run of equal binary digits of 1/t.
        (lambda t: t * math.floor(1 / t), 0.0, "right", 1.0),
    ],
    ids=["t-log-t", "t-to-the-t", "power-at-1", "squeezed-sqrt", "squeezed-square", "log-ratio", "inverse-log",
         "underflow-to-0", "t-floor-of-inverse"],
)
def test_slow_and_squeezed_convergence(f, x, direction, value):
    result = limit(f, x, direction)
    assert result.converged
    assert abs(result.value - value) <= result.error <= 1e-8


@pytest.mark.parametrize(
    ("f", "x", "direction", "value"),
    [
        (lambda t: -1 / (t - 1) ** 2, 1.0, "both", -inf),
        (lambda t: math.exp(1 / t), 0.0, "right", inf),
        (math.exp, inf, "both", inf),
        (lambda x: math.exp(x * x), inf, "both", inf),
        (lambda x: x / math.log(x), inf, "both", inf),
        (math.log, inf, "both", inf),
        (math.tan, math.pi / 2, "left", inf),
        (lambda t: t ** (-1 / 3), 0.0, "right", inf),
        (lambda x: x**3, -inf, "both", -inf),
        (lambda x: math.exp(x) / x**100, inf, "both", inf),
    ],
    ids=["negative-pole", "exp-of-inverse", "exp", "overflow-after-two-samples", "x-over-log", "log", "tan",
         "cube-root-pole", "cube", "falls-before-it-grows"],
)
def test_infinite_limits(f, x, direction, value):
    result = limit(f, x, direction)
    assert result.converged and result.exists
    assert result.value == value


@pytest.mark.parametrize(
    ("f", "x", "left", "right"),
    [
        (lambda t: math.copysign(1.0, t), 0.0, -1.0, 1.0),
        (math.floor, 3.0, 2.0, 3.0),
        (lambda t: (t * t - 4) / abs(t - 2), 2.0, -4.0, 4.0),
        (lambda t: 1 / t, 0.0, -inf, inf),
        (lambda t: math.exp(1 / t), 0.0, 0.0, inf),
    ],
    ids=["sign", "floor", "abs-quotient", "opposite-infinities", "zero-and-infinity"],
)
def test_a_jump_has_no_limit_and_shows_both_sides(f, x, left, right):
    result = limit(f, x)
    assert result.converged and not result.exists and math.isnan(result.value)
    assert result.left.value == pytest.approx(left, abs=1e-12)
    assert result.right.value == pytest.approx(right, abs=1e-12)
    assert result.left.exists and result.right.exists
    assert result.evaluations == result.left.evaluations + result.right.evaluations


@pytest.mark.parametrize(
    ("f", "x", "direction"),
    [
        (lambda t: math.sin(1 / t), 0.0, "right"),
        (lambda t: math.sin(math.pi / t), 0.0, "both"),
        (lambda x: math.cos(math.pi * x), inf, "both"),
        (lambda x: x * math.sin(x), inf, "both"),
        (lambda x: math.exp(x) * math.sin(x), inf, "both"),
        (lambda t: math.sin(1 / t) / t, 0.0, "right"),
    ],
    ids=["sin-of-inverse", "sin-pi-over-t", "cos-pi-x", "growing-oscillation", "oscillation-to-overflow",
         "unbounded-oscillation"],
)
def test_oscillation_that_does_not_shrink_has_no_limit(f, x, direction):
    result = limit(f, x, direction)
    assert result.converged and not result.exists and math.isnan(result.value)


def test_a_side_where_f_raises_a_domain_error_is_left_out(record):
    f = record(math.sqrt)
    result = limit(f, 0.0)
    assert result.converged and result.exists and abs(result.value) <= result.error <= 1e-15
    assert not result.left.exists and math.isnan(result.left.value)
    assert result.right.exists and result.right.value == result.value
    assert limit(math.log, 0.0).value == -inf


@pytest.mark.parametrize(
    ("f", "value"),
    [(lambda t: t**t, 1.0), (lambda t: (1 + 3 * t) ** (1 / (2 * t)), math.exp(1.5))],
    ids=["t-to-the-t", "compound-far-left"],
)
def test_complex_results_are_undefined_points(f, value):
    # Python's float power gives a complex number for a negative base: no real value there.
    result = limit(f, 0.0)
    assert abs(result.value - value) <= result.error <= 1e-9


def test_a_result_that_is_never_a_real_number_is_refused():
    with pytest.raises(TypeError, match="str"):
        limit(lambda t: "t", 0.0)


def test_undefined_everywhere_is_no_limit_with_a_warning():
    with pytest.warns(AccuracyWarning, match="NaN"):
        result = limit(lambda t: math.nan, 1.0)
    assert not result.exists and not result.converged


def test_other_errors_from_f_propagate():
    def f(t):
        raise RuntimeError("from f")

    with pytest.raises(RuntimeError, match="from f"):
        limit(f, 0.0)


@pytest.mark.parametrize("budget", [2, 9, 40])
def test_the_budget_bounds_the_work_and_a_short_one_warns(record, budget):
    f = record(lambda t: 1 / math.log(-math.log(t)))  # 1/log log(1/t): slower than any method
    with pytest.warns(AccuracyWarning, match="max_evaluations"):
        result = limit(f, 0.0, "right", max_evaluations=budget)
    assert f.calls == result.evaluations <= budget
    assert not result.converged


def test_limit_estimate_is_an_immutable_picklable_value():
    result = limit(lambda t: math.sin(t) / t, 0.0)
    assert pickle.loads(pickle.dumps(result)) == result
    assert eval(repr(result), {"LimitEstimate": LimitEstimate}) == result
    jump = limit(lambda t: abs(t) / t, 0.0)  # NaN is not equal to itself: compare the text
    assert repr(pickle.loads(pickle.dumps(jump))) == repr(jump)
    one = LimitEstimate(0.1, 1e-17, True, 3, True)
    assert repr(one) == "LimitEstimate(value=0.1, error=1e-17, exists=True, evaluations=3, converged=True, left=None, right=None)"
    assert float(one) == 0.1
    with pytest.raises(AttributeError):
        one.value = 0.2


def test_a_compiled_callable_gives_the_same_walk_without_the_interpreter_lock():
    c_atan = c_function(("atan", libm))
    c_log = c_function(("log", libm))
    assert limit(c_atan, inf) == limit(math.atan, inf)
    # The C log answers -inf and NaN where math.log raises.
    assert limit(c_log, 0.0).value == -inf

    found = []
    threads = [threading.Thread(target=lambda: found.append(limit(c_atan, -inf))) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert found == [limit(math.atan, -inf)] * 4


def test_a_vectorized_callable_gets_each_batch_as_an_array():
    batches = []

    def f(t):
        batches.append(t)
        return np.sin(t) / t

    result = limit(f, 0.0, vectorized=True)
    assert result == limit(lambda t: math.sin(t) / t, 0.0)
    assert all(isinstance(b, np.ndarray) for b in batches) and len(batches[0]) > 1


def test_the_engine_entry_returns_its_limit_with_no_sides_for_one_side():
    raw = _orvane_precise.limit(math.cos, 0.0, "right", 1e-10, 1000, False)
    assert raw.right is None and raw.left is None and raw.limit.exists
    found = raw.limit.estimate
    assert found.shortfall is None and abs(found.value - 1.0) <= found.error < 1e-10 and found.evaluations > 0


def sign(v):
    return float((v > 0) - (v < 0))


# Samples of +-1 that repeat: four equal ones in a row used to make a converged limit.
PIECEWISE_CONSTANT_OSCILLATIONS = {
    "sign(sin(1/t)) at 0+": (lambda t: sign(math.sin(1.0 / t)), 0.0, "right"),
    "sign(sin x) at inf": (lambda x: sign(math.sin(x)), math.inf, "both"),
}


@pytest.mark.parametrize("case", PIECEWISE_CONSTANT_OSCILLATIONS.values(), ids=PIECEWISE_CONSTANT_OSCILLATIONS.keys())
def test_piecewise_constant_oscillation_used_to_converge_on_four_equal_samples(case):
    f, x, direction = case
    result = limit(f, x, direction)
    assert not result.exists and result.converged


def test_equal_first_samples_used_to_end_the_walk():
    # tanh(t / 1e-4) is exactly 1 down to t = 0.002: the first batch of samples agrees.
    result = limit(lambda t: math.tanh(t / 1e-4), 0.0, "right")
    assert result.converged and abs(result.value) <= result.error <= 1e-10


# The offset rounds away at small t, and the quotient reads exact zeros: after nonzero
# samples, or from the walk's first sample (1e16 + t rounds to 1e16 for |t| < 1).
OFFSET_QUOTIENTS = {
    "(sin(1e8 + t) - sin(1e8)) / t": (lambda t: (math.sin(1e8 + t) - math.sin(1e8)) / t, 0.0, math.cos(1e8)),
    "((1e10 + t)^2 - 1e20) / t": (lambda t: ((1e10 + t) ** 2 - 1e20) / t, 0.0, 2e10),
    "(sqrt(1e16 + t) - 1e8) / t": (lambda t: (math.sqrt(1e16 + t) - 1e8) / t, 0.0, 5e-9),
    "(sqrt(1e16 + t) - 1e8) / t, t = x - 100": (lambda x: (math.sqrt(1e16 + (x - 100)) - 1e8) / (x - 100), 100.0, 5e-9),
}


@pytest.mark.parametrize("case", OFFSET_QUOTIENTS.values(), ids=OFFSET_QUOTIENTS.keys())
def test_exact_zeros_of_a_difference_quotient_used_to_be_a_perfect_limit(case):
    f, x, exact = case
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", AccuracyWarning)
        result = limit(f, x)
    assert abs(result.value - exact) <= result.error


# An oscillation of amplitude 1e-9, ten times rtol: some estimate fits its samples by chance.
SMALL_OSCILLATIONS = {
    "1 + 1e-9 sin(1/t) at 0+": (lambda t: 1.0 + 1e-9 * math.sin(1.0 / t), 0.0, "right"),
    "1 + 1e-9 sin(x) at inf": (lambda x: 1.0 + 1e-9 * math.sin(x), math.inf, "both"),
}


@pytest.mark.parametrize("case", SMALL_OSCILLATIONS.values(), ids=SMALL_OSCILLATIONS.keys())
def test_an_oscillation_ten_times_rtol_used_to_pass_for_a_limit(case):
    f, x, direction = case
    with pytest.warns(AccuracyWarning, match="do not settle"):
        result = limit(f, x, direction)
    assert not result.converged and result.error >= 1e-9
