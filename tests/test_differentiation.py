"""Finite-difference derivatives: evaluation points in order, formulas, step and order tests."""

import math

import pytest

import _orvane_core as core
import orvane

SQRT2 = math.sqrt(2.0)
STEP_ROUTINES = [
    core.first_derivative,
    core.second_derivative,
    core.forward_difference,
    core.backward_difference,
    core.derivative_richardson,
]


def cube(t):
    return t**3


@pytest.mark.parametrize(
    "call, points, expected",
    [
        (lambda f: core.first_derivative(f, 2.0, 1.0), [3.0, 1.0], 4.0),
        (lambda f: core.second_derivative(f, 2.0, 1.0), [3.0, 2.0, 1.0], 2.0),
        (lambda f: core.forward_difference(f, 1.0, 1.0), [2.0, 1.0], 3.0),
        (lambda f: core.backward_difference(f, 1.0, 1.0), [1.0, 0.0], 1.0),
        (lambda f: core.derivative_richardson(f, 1.0, 0.5), [1.5, 0.5, 1.25, 0.75], 2.0),
        (lambda f: core.nth_derivative(f, 0.0, 3, 0.5), [1.5, 0.5, -0.5, -1.5], 0.0),
        (lambda f: core.nth_derivative(f, 0.0, 0, -1.0), [0.0], 0.0),
    ],
    ids=["first", "second", "forward", "backward", "richardson", "nth-3", "nth-0-any-step"],
)
def test_points_in_order_and_value_of_square(record, call, points, expected):
    f = record(lambda t: t * t)
    assert call(f) == expected
    assert f.points == points


@pytest.mark.parametrize(
    "call, expected",
    [
        (lambda: core.second_derivative(cube, 1.0, 1.0), 6.0),
        (lambda: core.nth_derivative(cube, 0.0, 3, 0.5), 6.0),
        (lambda: core.derivative_richardson(cube, 0.0, 1.0), 0.0),
        (lambda: core.derivative_richardson(cube, 1.0, 0.5), 3.0),
        (lambda: core.first_derivative(lambda t: t, 1e20, 1e-06), 0.0),
    ],
    ids=["second-cube", "nth-cube", "richardson-at-0", "richardson-at-1", "step-lost-in-x"],
)
def test_exact_values(call, expected):
    assert call() == expected


def test_nth_derivative_widens_its_step(record):
    f = record(lambda t: t**4)
    core.nth_derivative(f, 0.0, 4, 0.5)
    assert f.points == pytest.approx([2 * SQRT2, SQRT2, 0.0, -SQRT2, -2 * SQRT2], rel=1e-15)
    assert f.points[2] == 0.0


@pytest.mark.parametrize("n, expected", [(1, 3.0), (2, 6.0), (3, 6.0), (4, 0.0)])
def test_nth_derivative_of_a_cubic(n, expected):
    assert core.nth_derivative(cube, 1.0, n, 0.01) == pytest.approx(expected, abs=1e-4)


def test_nth_derivative_of_order_one_uses_half_steps(record):
    f = record(lambda t: t)
    core.nth_derivative(f, 1.0, 1, 0.5)
    assert f.points == [1.25, 0.75]


@pytest.mark.parametrize("routine", STEP_ROUTINES, ids=lambda r: r.__name__)
@pytest.mark.parametrize("h", [0.0, -0.0, -1e-06, -math.inf])
def test_non_positive_step_is_refused_before_any_evaluation(record, routine, h):
    f = record(cube)
    with pytest.raises(ValueError, match="^Step size h must be positive$"):
        routine(f, 1.0, h)
    assert f.points == []


@pytest.mark.parametrize("routine", STEP_ROUTINES, ids=lambda r: r.__name__)
def test_nan_step_is_evaluated_and_gives_nan(record, routine):
    f = record(cube)
    assert math.isnan(routine(f, 1.0, math.nan))
    assert f.calls > 0


def test_order_is_tested_before_step(record):
    f = record(cube)
    for h in (1.0, -1.0):
        with pytest.raises(ValueError, match="^Derivative order must be non-negative$"):
            core.nth_derivative(f, 1.0, -1, h)
    with pytest.raises(ValueError, match="^Step size h must be positive$"):
        core.nth_derivative(f, 1.0, 1, 0.0)
    assert f.points == []


def test_richardson_with_the_smallest_step_fails_after_two_evaluations(record):
    f = record(cube)
    with pytest.raises(ValueError, match="^Step size h must be positive$"):
        core.derivative_richardson(f, 1.0, 5e-324)
    assert f.calls == 2


@pytest.mark.parametrize(
    "n, points",
    [
        (1, [2.0 + 1e-06, 2.0 - 1e-06]),
        (2, [2.0 + 1e-06, 2.0, 2.0 - 1e-06]),
        (3, [2.0 + 1.5 * 2e-06, 2.0 + 0.5 * 2e-06, 2.0 - 0.5 * 2e-06, 2.0 - 1.5 * 2e-06]),
        (0, [2.0]),
    ],
)
def test_derivative_picks_routine_by_order_and_keeps_its_step(record, n, points):
    f = record(cube)
    orvane.derivative(f, 2.0, n=n)
    assert f.points == points


def test_derivative_examples():
    assert orvane.derivative(cube, 2.0) == pytest.approx(12.0)
    # The default step 1e-06 is kept for order 2, where cancellation costs digits.
    assert orvane.derivative(cube, 2.0, n=2) == pytest.approx(12.0, rel=1e-3)
    with pytest.raises(ValueError, match="^Derivative order must be non-negative$"):
        orvane.derivative(cube, 2.0, n=-1)


def binomial_built_afresh(n, i):
    """C(n, i) as the weights are defined: from 1.0, multiplying before dividing."""
    c = 1.0
    if 0 < i < n:
        for j in range(i):
            if math.isinf(c):
                break
            c = c * (n - j)
            c = c / (j + 1)
    return c


@pytest.mark.parametrize("n", [45, 61, 301, 1001])
def test_nth_derivative_weights_carry_their_roundings(n):
    # With H = 2^((n-1)/2) h = 1 the divisor is 1 and the points are n/2 - i,
    # so a function that is 1 at one point alone returns that point's signed
    # weight: exact integers for small n, rounded once past 2^53.
    h = 2.0 ** -((n - 1) // 2)
    for i in sorted({0, 1, 2, 30, n // 3, n // 2, n - 1, n}):
        def spike(t, at=n / 2 - i):
            return 1.0 if t == at else 0.0

        assert core.nth_derivative(spike, 0.0, n, h) == (-1) ** i * binomial_built_afresh(n, i)


def test_huge_orders_overflow_without_running_away(record):
    # Weights and H^n overflow; the result is whatever IEEE arithmetic gives.
    f = record(lambda t: 1.0)
    result = core.nth_derivative(f, 0.0, 20000, 0.001)
    assert f.calls == 20001
    assert math.isnan(result) or result == 0.0 or math.isinf(result)


def test_order_count_does_not_overflow_at_the_32_bit_limit():
    # The loop runs i = 0 .. n inclusive; a 32-bit counter would wrap.
    calls = 0

    def stop_early(t):
        nonlocal calls
        calls += 1
        if calls == 3:
            raise StopIteration
        return t

    with pytest.raises(StopIteration):
        core.nth_derivative(stop_early, 0.0, 2**31 - 1, 1.0)
