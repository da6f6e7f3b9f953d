"""orvane.precise.derivative: steps it chooses, sides it keeps to, and errors it owns up to."""

import ctypes
import ctypes.util
import math
import random
import threading
import warnings

import numpy as np
import pytest

import orvane
from orvane.precise import AccuracyWarning, derivative

SIN_DERIVATIVES = [math.sin, math.cos, lambda x: -math.sin(x), lambda x: -math.cos(x)]


@pytest.mark.parametrize(
    ("kwargs", "error", "message"),
    [
        ({"n": -1}, ValueError, "n must be"),
        ({"n": 21}, ValueError, "n must be"),
        ({"n": 1.0}, TypeError, "float"),
        ({"x": math.nan}, ValueError, "x must be finite"),
        ({"x": math.inf}, ValueError, "x must be finite"),
        ({"direction": "up"}, ValueError, "direction must be 'both', 'left' or 'right', not 'up'"),
        ({"direction": None}, TypeError, "direction must be a str"),
        ({"rtol": -1e-8}, ValueError, "rtol"),
        ({"rtol": math.nan}, ValueError, "rtol"),
        ({"max_evaluations": 0}, ValueError, "max_evaluations"),
        ({"max_evaluations": 10.0}, TypeError, "float"),
    ],
    ids=lambda v: repr(v) if not isinstance(v, type) else v.__name__,
)
def test_bad_arguments_are_refused_before_any_evaluation(record, kwargs, error, message):
    f = record(math.sin)
    arguments = {"x": 1.0, **kwargs}
    with pytest.raises(error, match=message):
        derivative(f, **arguments)
    assert f.points == []


@pytest.mark.parametrize("n", range(1, 5))
@pytest.mark.parametrize(
    ("f", "x", "exact"),
    [
        (math.sin, 1.0, lambda n: SIN_DERIVATIVES[n % 4](1.0)),
        (math.exp, 1e-8, lambda n: math.exp(1e-8)),
        (math.log, 1e-8, lambda n: (-1) ** (n - 1) * math.factorial(n - 1) / 1e-8**n),
        (math.atan, 1e4, lambda n: [1e-8 / (1 + 1e-8), -2e4 / (1 + 1e8) ** 2, 6e8 * (1 - 1 / 3e8) / (1 + 1e8) ** 3,
                                    -24e12 * (1 - 1e-8) / (1 + 1e8) ** 4][n - 1]),
    ],
    ids=["sin at 1", "exp at tiny x", "log at tiny x", "atan at huge x"],
)
def test_the_reported_error_bounds_the_true_error(f, x, n, exact):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", AccuracyWarning)
        result = derivative(f, x, n)
    true_error = abs(result.value - exact(n))
    assert true_error <= result.error <= 1e-3 * abs(exact(n))
    assert result.evaluations <= 30


def test_high_orders_where_the_fixed_step_fails():
    # The fixed module keeps its step at every order: 5,204,170 and -777 here.
    assert abs(orvane.derivative(math.sin, 1.0, 4) - math.sin(1.0)) > 1e6
    assert derivative(math.sin, 1.0, 4, rtol=1e-6).value == pytest.approx(math.sin(1.0), rel=1e-8)
    assert derivative(lambda x: x**3, 2.0, 3).value == pytest.approx(6.0, rel=1e-10)


@pytest.mark.parametrize(("n", "digits"), [(5, 6), (8, 2), (10, 1)])
def test_orders_up_to_ten_keep_some_digits(n, digits):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", AccuracyWarning)
        result = derivative(math.exp, 0.0, n)
    assert abs(result.value - 1.0) <= min(result.error, 10.0**-digits)


def test_order_zero_is_one_evaluation_of_f(record):
    f = record(math.cos)
    assert derivative(f, 0.5, 0) == orvane.precise.Estimate(math.cos(0.5), 0.0, 1, True)
    assert f.points == [0.5]


@pytest.mark.parametrize("direction", ["left", "right"])
@pytest.mark.parametrize("n", [0, 1, 2, 4])
def test_one_side_only_never_x_itself(record, direction, n):
    side = 1.0 if direction == "right" else -1.0
    f = record(math.exp)
    result = derivative(f, 0.0, n, direction=direction, rtol=1e-4)
    assert abs(result.value - 1.0) <= result.error <= 1e-4
    assert all(side * t > 0.0 for t in f.points)


def test_order_zero_from_one_side_is_the_limit_from_that_side(record):
    f = record(math.floor)
    assert derivative(f, 1.0, 0, direction="left").value == 0.0
    assert derivative(f, 1.0, 0, direction="right").value == 1.0
    assert 1.0 not in f.points


def test_two_values_that_agree_by_chance_are_not_an_answer():
    # x log x takes the same value at 1/2 and 1/4, the first two steps from 0; it used to
    # return -0.043 as the limit at 0 from the right.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", AccuracyWarning)
        result = derivative(lambda t: t * math.log(t), 0.0, 0, direction="right")
    assert abs(result.value) <= result.error < 1e-15


@pytest.mark.parametrize(
    ("f", "x", "direction", "n", "exact"),
    [
        (math.asin, 1.0, "left", 0, math.pi / 2),  # asin(1 - h) = pi/2 - sqrt(2h) + ...
        (lambda t: t**1.5, 0.0, "right", 1, 0.0),
        (lambda t: t**2.5, 0.0, "right", 2, 0.0),
    ],
    ids=["asin at 1 from the left", "t^1.5 at 0", "t^2.5 at 0, second order"],
)
def test_expansions_in_fractional_powers_keep_an_honest_error(f, x, direction, n, exact):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", AccuracyWarning)
        result = derivative(f, x, n, direction=direction)
    assert abs(result.value - exact) <= result.error < 1e-6


@pytest.mark.parametrize(("f", "direction"), [(math.sqrt, "right"), (math.log, "right"), (math.acos, "left")])
def test_an_infinite_derivative_at_the_edge_is_a_warning_not_a_number(f, direction):
    edge = 1.0 if f is math.acos else 0.0
    with pytest.warns(AccuracyWarning, match="grow without bound"):
        result = derivative(f, edge, direction=direction)
    assert not result.converged


def test_errors_other_than_domain_errors_propagate():
    def broken(t):
        raise RuntimeError("not a domain error")

    with pytest.raises(RuntimeError, match="not a domain error"):
        derivative(broken, 1.0)


def exp_from_zero(t):
    if t < 0.0:
        raise ValueError("math domain error")
    return math.exp(t)


@pytest.mark.parametrize("n", [1, 2, 3])
def test_at_the_edge_of_the_domain_from_inside(record, n):
    f = record(exp_from_zero)
    result = derivative(f, 0.0, n, direction="right", rtol=1e-6)
    assert abs(result.value - 1.0) <= result.error < 1e-6
    assert min(f.points) > 0.0


def test_a_domain_error_near_x_shrinks_the_steps(record):
    f = record(lambda t: math.sqrt(t - 0.99))
    result = derivative(f, 1.0, 1)
    assert abs(result.value - 5.0) <= result.error < 1e-11
    assert any(t < 0.99 for t in f.points)  # it tried, and stepped back


def test_when_every_step_fails_the_warning_says_nan():
    with pytest.warns(AccuracyWarning, match="NaN"):
        result = derivative(exp_from_zero, 0.0, 1)
    assert not result.converged


@pytest.mark.parametrize("n", [1, 2])
def test_noise_gives_a_sensible_value_with_an_honest_larger_error(n):
    generator = random.Random(5)

    def noisy_sin(x):
        return math.sin(x) * (1.0 + 1e-10 * generator.uniform(-1.0, 1.0))

    with warnings.catch_warnings():
        warnings.simplefilter("ignore", AccuracyWarning)
        result = derivative(noisy_sin, 1.0, n)
    true_error = abs(result.value - SIN_DERIVATIVES[n](1.0))
    assert true_error <= result.error < 1e-4
    assert result.error > 100 * derivative(math.sin, 1.0, n).error


def test_max_evaluations_bounds_the_work(record):
    f = record(math.sin)
    with pytest.warns(AccuracyWarning, match="max_evaluations"):
        result = derivative(f, 1.0, 2, max_evaluations=7)
    assert result.evaluations == f.calls <= 7


def test_compiled_and_vectorized_callables_agree_with_plain_ones():
    libm = ctypes.CDLL(ctypes.util.find_library("m"))
    c_sin = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)(("sin", libm))
    plain = derivative(math.sin, 1.0, 3)
    assert derivative(c_sin, 1.0, 3) == plain
    seen = []

    def vector_sin(x):
        seen.append(x.size)
        return np.sin(x)

    vectorized = derivative(vector_sin, 1.0, 3, vectorized=True)
    assert vectorized.value == pytest.approx(plain.value, rel=1e-10)
    assert len(seen) < vectorized.evaluations / 4


def test_threads_differentiate_a_compiled_callable_at_once():
    # Without the interpreter lock the engine keeps no shared state: each thread gets its own answers.
    libm = ctypes.CDLL(ctypes.util.find_library("m"))
    c_exp = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)(("exp", libm))
    points = [0.25 * k for k in range(8)]
    expected = [derivative(c_exp, x, 2) for x in points]
    found = {}

    def work(index):
        found[index] = [derivative(c_exp, x, 2) for x in points]

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert all(found[i] == expected for i in range(4))


def float32(f):
    return lambda x: float(np.float32(f(x)))


def rounded(f, decimals):
    return lambda x: round(f(x), decimals)


# Values below the normal range are rounded to a fixed spacing, not to their own last place.
UNDERFLOWING = {
    "x^2 at 1e-170, every value 0": (lambda x: x * x, 1e-170, 2e-170),
    "exp at -744, subnormal values": (math.exp, -744.0, 1e-323),
    "exp at -740": (math.exp, -740.0, 4.2e-322),
}


@pytest.mark.parametrize("case", UNDERFLOWING.values(), ids=UNDERFLOWING.keys())
def test_underflowing_values_used_to_get_error_zero(case):
    f, x, exact = case
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", AccuracyWarning)
        result = derivative(f, x)
    assert abs(result.value - exact) <= result.error


# Values known to 7 digits (float32) or to some decimals: quotients at small steps are
# multiples of the spacing over h^n and agree exactly, which used to pass for convergence.
QUANTISED = {
    "round(sin, 7), n = 2 at 0.5": (rounded(math.sin, 7), 0.5, 2, -math.sin(0.5)),
    "round(sin, 7) at 100": (rounded(math.sin, 7), 100.0, 1, math.cos(100.0)),
    "round(cos, 10), n = 2 at 1.7": (rounded(math.cos, 10), 1.7, 2, -math.cos(1.7)),
    "float32 atan at 100": (float32(math.atan), 100.0, 1, 1.0 / 10001.0),
    "float32 log, n = 3 at 1": (float32(math.log), 1.0, 3, 2.0),
    "float32 sin, n = 2 at 1": (float32(math.sin), 1.0, 2, -math.sin(1.0)),
}


@pytest.mark.parametrize("case", QUANTISED.values(), ids=QUANTISED.keys())
def test_quantised_values_used_to_hide_their_noise(case):
    f, x, n, exact = case
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", AccuracyWarning)
        result = derivative(f, x, n)
    assert abs(result.value - exact) <= result.error


# The central quotients of f with a jump in its n-th derivative at x give the mean of the
# two sides, exactly.
JUMPS = {
    "max(0, x)^2, n = 2": (lambda x: max(0.0, x) ** 2, 2),
    # Exact central quotients that agree at once: the walk stopped before the check had two steps.
    "max(0, x)^3, n = 3": (lambda x: max(0.0, x) ** 3, 3),
    "max(0, x)^4, n = 4": (lambda x: max(0.0, x) ** 4, 4),
    "|x|, n = 1": (abs, 1),
}


@pytest.mark.parametrize("case", JUMPS.values(), ids=JUMPS.keys())
def test_a_derivative_that_does_not_exist_used_to_come_back_converged(case):
    f, n = case
    with pytest.warns(AccuracyWarning, match="do not settle"):
        result = derivative(f, 0.0, n)
    assert not result.converged


# f even or odd about x, so that its central quotients of order n are exactly 0, with a jump
# at x in its n-th derivative (the one-sided values given) or in a lower one (None: the n-th
# derivative does not exist from either side). The exact zero used to be accepted before the
# one-sided check had its steps, and lower orders went unchecked.
SYMMETRIC_JUMPS = {
    "|x|^3, n = 3": (lambda x: abs(x) ** 3, 0.0, 3, (-6.0, 6.0)),
    "|x|^5, n = 5": (lambda x: abs(x) ** 5, 0.0, 5, (-120.0, 120.0)),
    "|x - 1|^3 at 1, n = 3": (lambda x: abs(x - 1.0) ** 3, 1.0, 3, (-6.0, 6.0)),
    "x^3 |x|, n = 4": (lambda x: x**3 * abs(x), 0.0, 4, (-24.0, 24.0)),
    "|x|, n = 3": (abs, 0.0, 3, None),
    "|atan(x) - 2x|, n = 3": (lambda x: abs(math.atan(x) - 2.0 * x), 0.0, 3, None),
    # Flagged already, by a gap of order 2 growing like 1 / h^2, with a finite error.
    "sign(x), n = 2": (lambda x: math.copysign(1.0, x) if x else 0.0, 0.0, 2, None),
}


@pytest.mark.parametrize("case", SYMMETRIC_JUMPS.values(), ids=SYMMETRIC_JUMPS.keys())
def test_an_exact_zero_across_a_jump_used_to_come_back_converged(case):
    f, x, n, sides = case
    with pytest.warns(AccuracyWarning, match="do not settle"):
        result = derivative(f, x, n)
    assert not result.converged
    if sides is None:
        assert result.error == math.inf
    else:
        assert all(abs(result.value - side) <= result.error for side in sides)


@pytest.mark.parametrize(
    ("f", "x", "n"), [(math.cbrt, 0.0, 4), (math.cbrt, 6.4e-217, 4), (lambda x: 1.0 / abs(x), 1e-300, 5)],
    ids=["cbrt at 0", "cbrt near 0", "1/|x| near 0"],
)
def test_an_infinite_derivative_behind_an_exact_zero_used_to_come_back_converged(f, x, n):
    # Symmetric about x to the steps' eye: the central quotients are 0, the one-sided gap grows.
    with pytest.warns(AccuracyWarning, match="do not settle"):
        result = derivative(f, x, n)
    assert not result.converged and result.error > 1e6


@pytest.mark.parametrize("x", [5e-324, -5e-324, 2.2250738585072014e-308, 1e-320], ids=["min", "-min", "normal", "sub"])
@pytest.mark.parametrize("n", [1, 2, 3])
def test_derivative_at_a_subnormal_point_used_to_overflow_a_signed_int(x, n):
    # The step's unit underflowed to 0, steps halved down to ldexp(1, e) == 0, and
    # ilogb(0) * -n overflowed an int.
    expected = [1.0, 0.0, 0.0][n - 1]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", AccuracyWarning)
        result = derivative(lambda t: t, x, n)
    assert abs(result.value - expected) <= max(result.error, 1e-6) or not result.converged


@pytest.mark.parametrize("direction", ["left", "right"])
@pytest.mark.parametrize("x", [5e-324, -1e-320])
def test_one_sided_high_orders_at_a_subnormal_point_keep_their_points_apart(x, direction):
    # Chebyshev offsets of a first step at x's scale all round onto x or onto each other.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", AccuracyWarning)
        result = derivative(math.tanh, x, 6, direction=direction)
    assert abs(result.value) <= result.error or not result.converged


@pytest.mark.parametrize("budget", [50, 10_000])
def test_derivative_whose_first_step_underflows_used_to_take_ilogb_of_zero(budget):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", AccuracyWarning)
        result = derivative(math.atan, -5e-324, max_evaluations=budget)
    assert abs(result.value - 1.0) <= max(result.error, 1e-6) or not result.converged


@pytest.mark.parametrize("direction", ["both", "left", "right"])
@pytest.mark.parametrize(("x", "n"), [(1e308, 6), (-1e308, 2), (1e300, 5), (1.7e308, 7)])
def test_quotients_that_underflow_at_huge_x_used_to_give_zero_error_zero(x, n, direction):
    # Steps of x's size: every quotient over h^n underflowed with its rounding, and they agreed.
    with pytest.warns(AccuracyWarning, match="cannot resolve"):
        e = derivative(math.sin, x, n, direction=direction)
    assert not e.converged and e.error == math.inf


@pytest.mark.parametrize(("f", "x", "n", "exact"), [(lambda x: x, 1e50, 2, 0.0), (lambda x: x * x, 1e100, 2, 2.0)])
def test_huge_x_whose_quotients_stay_in_range_still_converge(f, x, n, exact):
    e = derivative(f, x, n)
    assert e.converged and abs(e.value - exact) <= e.error


@pytest.mark.parametrize(
    ("f", "x", "n", "direction", "exact"),
    [(math.atan, -6.261591639913832e-10, 5, "right", 24.0), (math.cbrt, 1e-16, 3, "left", 10 / 27 * 1e-16 ** (-8 / 3))],
    ids=["atan", "cbrt"],
)
def test_a_drowned_first_step_used_to_make_any_small_value_an_exact_zero(f, x, n, direction, exact):
    # Values over steps of a tiny x's size to the n-th power set the scale of the problem,
    # and 0.05 +- 0.2 passed for an exact zero of the 5th derivative of atan (24).
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", AccuracyWarning)
        e = derivative(f, x, n, direction=direction, rtol=1e-16, max_evaluations=50)
    assert abs(e.value - exact) <= e.error or not e.converged


# (f, x, n) whose derivative is exactly 0; np functions take complex arguments as well.
EXACT_ZEROS = [
    (np.sin, math.pi / 2, 1),
    (np.sin, 3 * math.pi / 2, 1),
    (np.cos, 0.0, 1),
    (np.cos, 0.0, 3),
    (np.sin, 0.0, 2),
    (lambda x: 2 * x**3, 0.0, 1),
    (lambda x: 2 * x**3, 0.0, 4),
    (lambda x: np.exp(-x * x), 0.0, 1),
    (lambda x: x**4, 0.0, 3),
    # Steep about 0: from the first steps their one-sided quotients look like a jump's.
    (lambda x: np.cos(10 * x), 0.0, 1),
    (lambda x: np.sin(10 * x), 0.0, 2),
    (lambda x: np.arctan(10 * x), 0.0, 2),
    (lambda x: np.tanh(10 * x), 0.0, 2),
]


@pytest.mark.parametrize("analytic", [False, True], ids=["steps", "analytic"])
@pytest.mark.parametrize(("f", "x", "n"), EXACT_ZEROS)
def test_an_exact_zero_used_to_be_flagged_as_not_settling(f, x, n, analytic):
    e = derivative(f, x, n, analytic=analytic)  # a warning fails the test
    assert e.converged and abs(e.value) <= e.error < 1e-8


@pytest.mark.parametrize(
    ("f", "x", "n", "direction"),
    [(lambda t: t**3, 0.0, 6, "right"), (lambda t: t, 1.0, 5, "left"), (lambda t: 3 * t**4 - t, -2.5, 7, "right")],
    ids=["x^3", "x", "3x^4 - x"],
)
def test_one_sided_high_orders_of_a_polynomial_are_exact_zeros(f, x, n, direction):
    # The many points of the high-order stencil carry too much rounding to tell a 0.
    e = derivative(f, x, n, direction=direction)  # a warning fails the test
    assert e.converged and abs(e.value) <= e.error < 1e-8


@pytest.mark.parametrize("direction", ["left", "right"])
@pytest.mark.parametrize(
    ("f", "exact"),
    [(math.exp, math.exp(0.5)), (math.sin, -math.cos(0.5)), (math.cosh, math.sinh(0.5)),
     (lambda x: 2.0**x, math.log(2.0) ** 7 * 2**0.5)],
    ids=["exp", "sin", "cosh", "2^x"],
)
def test_one_sided_seventh_derivatives_keep_four_and_a_half_digits(f, exact, direction):
    # Offsets 2^j h halved per step kept about two digits here, equally spaced ones 4.1 to 6.5.
    with pytest.warns(AccuracyWarning):  # short of the default rtol, and saying so
        e = derivative(f, 0.5, 7, direction=direction)
    assert abs(e.value - exact) <= min(e.error, 10**-4.5 * abs(exact))
