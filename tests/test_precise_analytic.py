"""analytic=True: derivatives and Taylor coefficients from circles in the complex plane."""

import cmath
import ctypes
import math

import numpy as np
import pytest

from orvane.precise import AccuracyWarning, derivative, taylor

LN2 = math.log(2.0)


def pole_pair_derivative(x, n):
    """The n-th derivative of 1 / (1 + x^2) = Im(1 / (x - i)), whose poles at +-i bound every circle."""
    return (-1) ** n * math.factorial(n) * ((x - 1j) ** -(n + 1)).imag


# (f, x, n, exact): high orders where real steps keep few digits, near a pair of poles too.
HIGH_ORDERS = [
    (np.exp, 0.5, 19, math.exp(0.5)),
    (np.sin, 0.1, 15, -math.cos(0.1)),
    (np.cosh, 0.98, 12, math.cosh(0.98)),
    (lambda z: np.exp(z) - 1, 0.1, 8, math.exp(0.1)),
    (lambda z: 2.0**z, 0.98, 17, LN2**17 * 2**0.98),
    (lambda z: 1 / (1 + z * z), 0.98, 19, pole_pair_derivative(0.98, 19)),
    (lambda z: 1 / (1 + z * z), 0.1, 6, pole_pair_derivative(0.1, 6)),
]


@pytest.mark.parametrize("vectorized", [False, True], ids=["plain", "vectorized"])
@pytest.mark.parametrize(("f", "x", "n", "exact"), HIGH_ORDERS)
def test_high_orders_keep_twelve_digits_with_an_honest_error(f, x, n, exact, vectorized):
    e = derivative(f, x, n, analytic=True, vectorized=vectorized)
    assert e.converged
    assert abs(e.value - exact) <= min(e.error, 1e-12 * abs(exact))


def test_a_branch_point_near_x_shrinks_the_circles():
    e = derivative(cmath.log, 1e-3, 3, analytic=True)
    assert e.value == pytest.approx(2e9, rel=1e-12) and abs(e.value - 2e9) <= e.error


def test_a_domain_error_is_a_circle_too_large():
    def f(z):
        if abs(z - 2.0) < 1.5:
            raise ValueError("outside")
        return 1 / (z - 1.5)

    # f is analytic near 5 and raises only within 1.5 of 2.
    e = derivative(f, 5.0, 4, analytic=True)
    assert e.value == pytest.approx(24 / 3.5**5, rel=1e-12)


@pytest.mark.parametrize(
    ("f", "vectorized"),
    [(math.exp, False), (lambda x: np.exp(x.astype(float, casting="safe")), True), (lambda z: z > 0, False)],
    ids=["math.exp", "vectorized-real-cast", "comparison"],
)
def test_a_function_of_real_arguments_only_is_refused_saying_why(f, vectorized):
    with pytest.raises(TypeError, match=r"^analytic=True needs f to accept complex arguments") as refused:
        derivative(f, 0.5, 3, analytic=True, vectorized=vectorized)
    assert isinstance(refused.value.__cause__, TypeError)


def test_a_compiled_function_is_refused_before_any_call():
    libm = ctypes.CDLL("libm.so.6")
    exp = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)(("exp", libm))
    with pytest.raises(TypeError, match="compiled double"):
        derivative(exp, 0.5, 3, analytic=True)


@pytest.mark.parametrize(
    ("f", "vectorized", "message"),
    [(lambda z: "x", False, "f must return a number, not str: 'x'"),
     (lambda z: np.full(z.shape, "1"), True, "f must return numbers, not an array of <U1")],
    ids=["plain", "vectorized"],
)
def test_a_result_that_is_no_number_is_refused(f, vectorized, message):
    with pytest.raises(TypeError, match="^" + message):
        derivative(f, 0.5, 2, analytic=True, vectorized=vectorized)


def test_one_side_cannot_be_kept_to_on_a_circle(record):
    f = record(cmath.exp)
    with pytest.raises(ValueError, match="direction must be 'both' with analytic=True"):
        derivative(f, 0.5, 2, direction="left", analytic=True)
    assert f.calls == 0


def test_an_array_of_points_is_differentiated_point_by_point():
    e = derivative(np.exp, np.array([[0.1, 0.5], [0.98, -1.0]]), 9, analytic=True, vectorized=True)
    assert e.shape == (2, 2) and e.converged
    np.testing.assert_allclose(e.value, np.exp([[0.1, 0.5], [0.98, -1.0]]), rtol=1e-12)


def test_taylor_coefficients_and_radius_from_circles():
    t = taylor(cmath.exp, 0.5, 30, analytic=True)
    exact = [math.exp(0.5) / math.factorial(k) for k in range(30)]
    assert t.converged and t.radius == math.inf
    assert all(abs(c - x) <= min(e, 1e-13 * x) for c, e, x in zip(t.coefficients, t.errors, exact))
    log = taylor(lambda z: cmath.log(1 + z), 0.0, 20, analytic=True)
    assert log.radius == pytest.approx(1.0, rel=1e-3)
    assert all(abs(c - (-1) ** (k + 1) / k) <= 1e-12 for k, c in enumerate(log.coefficients[1:], 1))


def test_a_function_not_real_on_the_real_line_is_refused():
    with pytest.raises(ValueError, match="analytic=True needs f real on the real line"):
        derivative(cmath.sqrt, -1.0, 2, analytic=True)


@pytest.mark.parametrize(
    ("f", "x", "n"),
    [(lambda z: 1 / z, 0.0, 2), (lambda z: cmath.exp(z) * (1 + 1e-10 * math.sin(1e6 * z.real)), 0.5, 6)],
    ids=["pole-at-x", "noise-below-the-circles"],
)
def test_no_derivative_or_noisy_values_used_to_pass_for_an_exact_zero(f, x, n):
    with pytest.warns(AccuracyWarning):
        e = derivative(f, x, n, analytic=True)
    assert not e.converged and e.error > 1.0
