"""orvane.precise.integral: accuracy on raw singular and infinite integrals, where it evaluates,
its error estimate, its shortfalls, and the three ways of calling f."""

import ctypes
import ctypes.util
import math
import re
import threading
import warnings
from pathlib import Path

import numpy as np
import pytest

from orvane.precise import AccuracyWarning, Estimate, integral

SQRT_2PI = math.sqrt(2.0 * math.pi)


def normal_density(x):
    return math.exp(-0.5 * x * x) / SQRT_2PI


# f, a, b, points, exact: unguarded singular ends, infinite ranges, and peers' pitfalls.
CASES = {
    "log x": (math.log, 0.0, 1.0, None, -1.0),
    "1/sqrt(x)": (lambda x: 1.0 / math.sqrt(x), 0.0, 1.0, None, 2.0),
    "x^-0.9": (lambda x: x**-0.9, 0.0, 1.0, None, 10.0),
    "log(1-x)/x": (lambda x: math.log(1.0 - x) / x, 0.0, 1.0, None, -math.pi**2 / 6.0),
    "exp(-x) on [0, inf)": (lambda x: math.exp(-x), 0.0, math.inf, None, 1.0),
    "exp(x) on (-inf, 0]": (math.exp, -math.inf, 0.0, None, 1.0),
    "normal on (-inf, inf)": (normal_density, -math.inf, math.inf, None, 1.0),
    "1/(1+x^2) on (-inf, inf)": (lambda x: 1.0 / (1.0 + x * x), -math.inf, math.inf, None, math.pi),
    "sin(2x)^2, zero at the first nodes": (lambda x: math.sin(2.0 * x) ** 2, 0.0, 2.0 * math.pi, None, math.pi),
    "normal on [-1000, 0.5], a narrow peak": (normal_density, -1000.0, 0.5, None, 0.5 * math.erfc(-0.5 / math.sqrt(2.0))),
    # The peak sits where the first bisection cuts: once one half has found it, the other's
    # samples are all tiny, and only the first step's centre shows that they are wrong.
    "normal on [-1e5, 1e5], a peak at the cut": (normal_density, -1e5, 1e5, None, 1.0),
    "normal on [-1e20, 1e20], found 66 halvings down": (normal_density, -1e20, 1e20, None, 1.0),
    "jump at a breakpoint": (lambda x: 1.0 if x > 0.3 else 0.0, 0.0, 1.0, [0.3], 0.7),
    "1/sqrt|x - 0.4| at a breakpoint": (
        lambda x: 1.0 / math.sqrt(abs(x - 0.4)), 0.0, 1.0, [0.4], 2.0 * (math.sqrt(0.4) + math.sqrt(0.6))),
    "breakpoints and an infinite end": (
        lambda x: math.exp(-abs(x - 1.0)), -math.inf, 3.0, [1.0, 0.0], 2.0 - math.exp(-2.0)),
}


@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_integrals_are_accurate_and_the_error_bounds_the_true_error(case):
    f, a, b, points, exact = case
    result = integral(f, a, b, points=points)
    assert result.converged
    assert abs(result.value - exact) <= max(result.error, 4e-16 * abs(exact))
    assert result.value == pytest.approx(exact, rel=1e-12)
    assert result.error <= 1e-10 * abs(exact)


@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_f_is_never_evaluated_at_an_end_a_breakpoint_or_infinity(case, record):
    f, a, b, points, _ = case
    recorder = record(f)
    integral(recorder, a, b, points=points)
    xs = np.array(recorder.points)
    assert np.all(np.isfinite(xs)) and np.all((xs > a) & (xs < b))
    assert not set(recorder.points) & set(points or [])


def test_reversed_bounds_negate_and_equal_bounds_evaluate_nothing(record):
    forward = integral(lambda x: x**-0.5, 0.0, 1.0)
    backward = integral(lambda x: x**-0.5, 1.0, 0.0)
    assert backward.value == -forward.value and backward.error == forward.error
    recorder = record(math.log)
    assert integral(recorder, 2.0, 2.0) == integral(recorder, math.inf, math.inf) == Estimate(0.0, 0.0, 0, True)
    assert recorder.calls == 0


def test_points_are_deterministic_and_first_samples_that_are_not_smooth_are_checked_on_both_halves(record):
    # The kink at the centre leaves the high-degree components of the first samples large.
    first, second = record(abs), record(abs)
    result = integral(first, -1.0, 1.0)
    integral(second, -1.0, 1.0)
    assert first.points == second.points
    whole, left, right = first.points[:21], first.points[21:42], first.points[42:]
    assert whole == sorted(whole) and whole[10] == 0.0
    assert left == sorted(left) and max(left) < 0.0 and right == sorted(right) and min(right) > 0.0
    assert result.evaluations == 63


@pytest.mark.parametrize(
    "f, a, b, exact",
    [(math.exp, 0.0, 1.0, math.e - 1.0), (lambda x: 1.0 / (1.0 + x), 0.0, 1.0, math.log(2.0)),
     (lambda x: 1.0 / (1.0 + x * x), 0.0, math.inf, math.pi / 2.0)],
    ids=["exp", "1/(1+x)", "1/(1+x^2) on [0, inf)"],
)
def test_smooth_first_samples_are_trusted_without_a_bisection(f, a, b, exact):
    result = integral(f, a, b)
    assert result.converged and result.evaluations == 21 * (1 + math.isinf(b))
    assert abs(result.value - exact) <= result.error


GAUSS_KRONROD_TABLE = Path(__file__).resolve().parent.parent / "core" / "integration" / "gauss_kronrod_21.hpp"


def header_arrays(path):
    """The one-dimensional arrays of a generated header, by name, as NumPy arrays."""
    return {
        name: np.array([t == "true" if t in ("true", "false") else float(t) for t in re.findall(r"[-0-9.e]+|true|false", body)])
        for name, body in re.findall(r"(\w+)\[\d+\] = \{([^{}]*?)\};", path.read_text(), re.DOTALL)
    }


def test_the_gauss_kronrod_table_matches_an_independent_computation():
    numbers = {name: list(values) for name, values in header_arrays(GAUSS_KRONROD_TABLE).items()}
    nodes, kronrod, gauss = numbers["nodes"], numbers["kronrod_weights"], numbers["gauss_weights"]
    legendre_nodes, legendre_weights = np.polynomial.legendre.leggauss(10)
    np.testing.assert_allclose(nodes[1::2], legendre_nodes[:4:-1], rtol=1e-15)
    np.testing.assert_allclose(gauss, legendre_weights[:4:-1], rtol=1e-14)
    # The 21-point rule integrates every polynomial of degree 31, and no rule on fewer nodes can.
    x = np.array(nodes[:-1] + [0.0] + [-t for t in nodes[:-1]])
    w = np.array(kronrod + kronrod[:-1])
    for k in range(32):
        assert np.dot(w, x**k) == pytest.approx(2.0 / (k + 1) if k % 2 == 0 else 0.0, abs=2e-15)
    # The odd null rule on f(x) - f(-x) vanishes on every polynomial of degree 18, not on x^19.
    positive, null = np.array(nodes[:-1]), np.array(numbers["odd_null_weights"])
    for k in range(1, 21, 2):
        assert (abs(np.dot(null, 2.0 * positive**k)) < 1e-15) == (k < 19)


KRONROD_PATTERSON_TABLE = GAUSS_KRONROD_TABLE.with_name("kronrod_patterson.hpp")


@pytest.mark.parametrize("size, smaller, degree", [(43, 21, 65), (87, 43, 131)])
def test_the_nested_extensions_keep_the_smaller_rule_and_reach_their_degree(size, smaller, degree):
    numbers = header_arrays(KRONROD_PATTERSON_TABLE)
    x, w, added = numbers[f"nodes_{size}"], numbers[f"weights_{size}"], numbers[f"added_{size}"].astype(bool)
    assert len(x) == size and np.all(np.diff(x) > 0) and np.all(w > 0) and np.all(np.abs(x) < 1)
    if smaller == 21:
        half = header_arrays(GAUSS_KRONROD_TABLE)["nodes"]  # decreasing, down to 0
        kept = np.concatenate([-half[:-1], [0.0], half[-2::-1]])
    else:
        kept = numbers[f"nodes_{smaller}"]
    np.testing.assert_array_equal(x[~added], kept)
    # Exact on the Legendre polynomials to its degree, and not on the next even one.
    for k in range(degree + 2):
        moment = np.dot(w, np.polynomial.legendre.Legendre.basis(k)(x))
        assert (abs(moment - (2.0 if k == 0 else 0.0)) < 1e-14) == (k <= degree)


def test_an_extension_samples_only_new_points_between_the_old_ones(record):
    # Its components of degree 13 to 20 fall off without reaching rounding.
    recorder = record(lambda x: 32.0 * x**31 + 1.0)
    integral(recorder, 0.0, 1.0)
    first, added = recorder.points[:21], recorder.points[21:]
    assert len(added) == 22 and not set(first) & set(added)
    merged = sorted(first + added)
    assert merged[::2] == sorted(added) and 0.0 < merged[0] and merged[-1] < 1.0


@pytest.mark.parametrize(
    "f, a, b, exact",
    [(lambda x: 1.0 / (1.0 + 100.0 * x * x), -1.0, 1.0, 0.2 * math.atan(10.0)),
     (lambda x: 25.0 * math.exp(-25.0 * x), 0.0, 10.0, -math.expm1(-250.0)),
     (lambda x: 1.0 / ((x - 0.3) ** 2 + 0.01) + 1.0 / ((x - 0.9) ** 2 + 0.04) - 6.0, 0.0, 1.0,
      10.0 * (math.atan(7.0) + math.atan(3.0)) + 5.0 * (math.atan(0.5) + math.atan(4.5)) - 6.0)],
    ids=["1/(1+100x^2)", "25 exp(-25x)", "humps"],
)
def test_analytic_integrands_raise_the_degree_rather_than_split_and_stay_bounded(f, a, b, exact):
    # Bisection alone took 189 to 231 evaluations here; each extension costs 22 or 44.
    result = integral(f, a, b)
    assert result.converged and abs(result.value - exact) <= result.error and result.evaluations < 150


def test_polynomials_to_degree_31_are_exact_on_the_first_step():
    # Its components of degree 13 to 20 fall off without reaching rounding: the
    # 43-point extension confirms it (this count was 63 when a bisection did).
    result = integral(lambda x: 32.0 * x**31 + 1.0, 0.0, 1.0)
    assert result.value == pytest.approx(2.0, rel=4e-16) and result.evaluations == 43


def test_an_unresolved_oscillation_is_refined_not_taken_for_rounding():
    # 318 periods: the first halves agree with their parents and keep their errors, as
    # rounding would make them do.
    result = integral(lambda x: math.cos(x) ** 2, 0.0, 1000.0)
    assert result.converged and result.value == pytest.approx(500.0 + math.sin(2000.0) / 4.0, rel=1e-12)


def test_cancellation_cannot_make_the_tolerance_unreachable():
    result = integral(math.sin, 0.0, 2.0 * math.pi)
    assert result.converged and abs(result.value) < 1e-14


def test_a_looser_tolerance_costs_fewer_evaluations():
    tight = integral(lambda x: x**-0.5 * math.cos(x), 0.0, 10.0)
    loose = integral(lambda x: x**-0.5 * math.cos(x), 0.0, 10.0, rtol=1e-5)
    assert loose.evaluations < tight.evaluations and loose.converged
    assert abs(loose.value - tight.value) <= loose.error


BAD_ARGUMENTS = {
    "NaN bound": (math.nan, 1.0, {}),
    "negative rtol": (0.0, 1.0, {"rtol": -1e-8}),
    "NaN atol": (0.0, 1.0, {"atol": math.nan}),
    "breakpoint outside": (0.0, 1.0, {"points": [1.5]}),
    "breakpoint at an end": (0.0, 1.0, {"points": [0.0]}),
    "NaN breakpoint": (0.0, 1.0, {"points": [math.nan]}),
    "budget below one step": (0.0, 1.0, {"max_evaluations": 20}),
    "budget below one step of two pieces": (0.0, 1.0, {"points": [0.5], "max_evaluations": 41}),
}


@pytest.mark.parametrize("case", BAD_ARGUMENTS.values(), ids=BAD_ARGUMENTS.keys())
def test_bad_arguments_are_refused_before_any_evaluation(case, record):
    a, b, options = case
    recorder = record(math.exp)
    with pytest.raises(ValueError, match="NaN|>= 0|breakpoint|max_evaluations"):
        integral(recorder, a, b, **options)
    assert recorder.calls == 0


SHORTFALLS = {
    "budget": (lambda x: math.sin(1.0 / x), {"max_evaluations": 100}, "max_evaluations"),
    "divergent": (lambda x: 1.0 / x**2, {}, "grow without bound|rounding"),
    "infinite value": (lambda x: math.inf if x > 0.5 else 1.0, {}, "grow without bound"),
    "NaN": (lambda x: math.nan if x > 0.7 else x, {}, "NaN"),
    # Only the search for the jump samples the band.
    "NaN just past a jump": (lambda x: math.nan if 0.3 < x < 0.3 + 1e-9 else float(x > 0.3), {}, "NaN"),
}


@pytest.mark.parametrize("case", SHORTFALLS.values(), ids=SHORTFALLS.keys())
def test_a_shortfall_returns_the_estimate_with_a_warning_at_the_callers_line(case):
    f, options, message = case
    with pytest.warns(AccuracyWarning, match=message) as caught:
        result = integral(f, 0.0, 1.0, **options)
    assert caught[0].filename == __file__
    assert not result.converged
    assert result.evaluations <= options.get("max_evaluations", 1_000_000)


def test_a_nan_ends_the_work_at_once_with_a_nan_value(record):
    recorder = record(lambda x: math.nan)
    with pytest.warns(AccuracyWarning, match="NaN"):
        result = integral(recorder, 0.0, 1.0)
    assert math.isnan(result.value) and not result.converged and recorder.calls == result.evaluations == 21


def test_the_vectorized_path_agrees_with_the_scalar_one():
    batches = []

    def f(x):
        batches.append(x.shape)
        return np.exp(-x) / np.sqrt(x)

    scalar = integral(lambda x: math.exp(-x) / math.sqrt(x), 0.0, math.inf)
    vectorized = integral(f, 0.0, math.inf, vectorized=True)
    assert vectorized.evaluations == scalar.evaluations
    assert vectorized.value == pytest.approx(scalar.value, rel=1e-15)
    assert vectorized.error == pytest.approx(scalar.error, rel=1e-6)
    # The first step takes both pieces of [0, 1] and [1, inf) at once; then bisections
    # (42 points) and extensions of a rule (22 or 44 new points) come in one batch each.
    assert batches[0] == (42,) and set(batches) <= {(42,), (22,), (44,)}


LIBM = ctypes.CDLL(ctypes.util.find_library("m"))
C_SIN = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)(("sin", LIBM))


def test_threads_integrating_a_compiled_callable_at_once_agree_with_one_thread():
    def work(k):
        return integral(C_SIN, 0.0, 200.0 + k, rtol=1e-13)

    serial = [work(k) for k in range(4)]
    results = [None] * 4

    def run(k):
        results[k] = work(k)

    threads = [threading.Thread(target=run, args=(k,)) for k in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == serial
    assert [r.value for r in serial] == pytest.approx([1.0 - math.cos(200.0 + k) for k in range(4)], rel=1e-12)


@pytest.mark.parametrize(
    "arguments",
    [("0", 1.0), (0.0, b"1"), (0.0, 1.0, {"points": ["0.5"]}), (0.0, 1.0, {"rtol": "1e-8"})],
    ids=["a", "b", "points", "rtol"],
)
def test_numbers_given_as_text_are_refused_before_any_evaluation(record, arguments):
    *bounds, options = arguments if isinstance(arguments[-1], dict) else (*arguments, {})
    f = record(math.sin)
    with pytest.raises(TypeError):
        integral(f, *bounds, **options)
    assert f.calls == 0


def frac(x):
    return x - math.floor(x)


# Each used to come back converged with an error far below its true error.
NARROW = {
    "1 on [1e15, 1e15 + 1]": (lambda x: 1.0, 1e15, 1e15 + 1.0),
    "exp(1e14 - x) on [1e14, inf)": (lambda x: math.exp(1e14 - x), 1e14, math.inf),
}


@pytest.mark.parametrize("case", NARROW.values(), ids=NARROW.keys())
def test_narrow_interval_used_to_be_dropped_with_error_zero(case):
    f, a, b = case
    with pytest.warns(AccuracyWarning, match="resolve"):
        result = integral(f, a, b)
    assert not result.converged and abs(result.value - 1.0) <= result.error


# Samples antisymmetric about a centre made the 21- and 10-point sums agree exactly.
STAIRCASES = {
    "floor on [0.25, 10]": (math.floor, 0.25, 10.0, 45.0),
    "frac on [0.25, 10]": (frac, 0.25, 10.0, 4.96875),
    "round on [0.5, 16]": (round, 0.5, 16.0, 128.0),
    "ceil on [1.5, 13]": (math.ceil, 1.5, 13.0, 89.0),
}


@pytest.mark.parametrize("case", STAIRCASES.values(), ids=STAIRCASES.keys())
def test_staircase_used_to_get_error_zero_from_symmetric_samples(case):
    f, a, b, exact = case
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", AccuracyWarning)
        result = integral(f, a, b)
    assert abs(result.value - exact) <= result.error


# f is 0 at every node of the first step and of the first bisection.
BETWEEN_THE_NODES = {
    "mass within 1e-3 of an end": (lambda x: max(0.0, x - 0.999), 0.0, 1.0, 5e-7),
    "a hat of width 0.02 between nodes": (lambda x: max(0.0, 0.01 - abs(x - 0.27)), 0.0, 1.0, 1e-4),
}


@pytest.mark.parametrize("case", BETWEEN_THE_NODES.values(), ids=BETWEEN_THE_NODES.keys())
def test_zeros_at_the_first_nodes_used_to_be_trusted_as_an_exact_zero(case):
    f, a, b, exact = case
    result = integral(f, a, b)
    assert result.converged and result.value == pytest.approx(exact, rel=1e-9)


def test_an_integrand_that_is_zero_is_explored_before_it_is_believed(record):
    recorder = record(lambda x: 0.0)
    result = integral(recorder, 0.0, 1.0)
    assert result.converged and result.value == 0.0 and result.error == 0.0
    assert recorder.calls == 21 * (1 + 2 + 4 + 8)


def test_mass_beyond_the_largest_double_used_to_be_lost_silently():
    # The integral is 1; 1 / log(1.8e308) = 0.0014 of it lies beyond the largest double,
    # where f underflows anyway: it is flagged, not estimated.
    with pytest.warns(AccuracyWarning, match="resolve"):
        result = integral(lambda x: 1.0 / (x * math.log(x) ** 2), math.e, math.inf)
    assert not result.converged and result.error > 1e-6


@pytest.mark.parametrize(
    "f, a, b",
    [(lambda x: 1.0 / x, 0.0, 1.0), (lambda x: math.log(x) / x, 0.0, 1.0), (lambda x: 1.0 / x, 1.0, math.inf)],
    ids=["1/x", "log(x)/x", "1/x on [1, inf)"],
)
def test_a_logarithmic_divergence_is_named_before_the_doubles_run_out(f, a, b):
    # It used to be blamed on rounding, then found a thousand halvings down.
    with pytest.warns(AccuracyWarning, match="integral appears to diverge"):
        result = integral(f, a, b)
    assert not result.converged and result.evaluations < 10_000


# Jumps between nodes: bisection towards each one used to end with an error below the true one.
# The kink hides between the bisection point 0.375 and the first node right of it.
JUMPS = {
    "a kink just past 3/8": (lambda x: math.exp(-2.0 * abs(x - 0.37516)), 0.0, 1.0,
                             (2.0 - math.exp(-2.0 * 0.37516) - math.exp(-2.0 * 0.62484)) / 2.0),
    "floor(e^x) on [0, 3]": (lambda x: float(math.floor(math.exp(x))), 0.0, 3.0, 60.0 - math.lgamma(21.0)),
    "frac on [0.25, 10]": (frac, 0.25, 10.0, 4.96875),
    "x sign(x - 0.3)": (lambda x: math.copysign(x, x - 0.3), 0.0, 1.0, 0.41),
    "a jump of 1e-9 on exp": (lambda x: math.exp(x) + (1e-9 if x > 0.5 else 0.0), 0.0, 1.0, math.e - 1.0 + 0.5e-9),
}


@pytest.mark.parametrize("case", JUMPS.values(), ids=JUMPS.keys())
def test_jumps_and_kinks_between_nodes_are_found_and_their_error_bounds_the_truth(case):
    f, a, b, exact = case
    result = integral(f, a, b)
    assert result.converged and abs(result.value - exact) <= result.error
    assert result.error <= 1e-10 * abs(exact)


@pytest.mark.parametrize("vectorized", [False, True])
def test_an_integrand_near_the_largest_double_used_to_be_called_divergent(vectorized):
    # f is finite everywhere; the rule's weighted sum is what overflows.
    f = (lambda x: np.full_like(x, 1e308)) if vectorized else (lambda x: 1e308)
    with pytest.warns(AccuracyWarning, match="overflowed") as caught:
        result = integral(f, 0.0, 1.0, vectorized=vectorized)
    assert not result.converged
    assert "grow without bound" not in str(caught[0].message)
