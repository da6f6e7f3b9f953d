"""Quadrature rules: evaluation points in order, results, count tests and bounded work."""

import math

import pytest

import _orvane_core as core
import orvane

THIRD = 1.0 / 3.0


def square(t):
    return t * t


@pytest.mark.parametrize(
    "call, points, expected",
    [
        (lambda f: core.trapezoidal(f, 0.0, 1.0, 1), [0.0, 1.0], 0.5),
        (lambda f: core.trapezoidal(f, 0.0, 1.0, 2), [0.0, 1.0, 0.5], 0.375),
        (lambda f: core.simpson(f, 0.0, 1.0, 1), [0.0, 1.0, 0.5], THIRD),
        (lambda f: core.simpson(f, 0.0, 1.0, 3), [0.0, 1.0, 0.25, 0.5, 0.75], THIRD),
        (lambda f: core.integrate(f, 0.0, 1.0, "simpson38", 2), [0.0, 1.0, 1 / 3, 2 / 3], THIRD),
        (lambda f: core.romberg(f, 0.0, 1.0), [0.0, 1.0, 0.5, 0.25, 0.75], THIRD),
        (lambda f: core.romberg(f, 0.0, 1.0, 1), [0.0, 1.0], 0.5),
        (lambda f: core.quad(f, 0.0, 1.0), [0.0, 1.0, 0.5, 0.25, 0.75], THIRD),
        (lambda f: core.quad(f, 0.0, 1.0, 1e-8, 0), [0.0, 1.0, 0.5], THIRD),
    ],
    ids=[
        "trapezoid-1",
        "trapezoid-2",
        "simpson-odd-1-raised",
        "simpson-odd-3-raised",
        "simpson38-at-least-3",
        "romberg-converges-at-row-2",
        "romberg-one-row",
        "quad-first-test-passes",
        "quad-depth-0",
    ],
)
def test_points_in_order_and_value(record, call, points, expected):
    f = record(square)
    assert call(f) == pytest.approx(expected, rel=1e-15)
    assert f.points == pytest.approx(points, rel=1e-15)


def test_gauss_legendre_points_centre_then_inner_then_outer(record):
    f = record(square)
    core.gauss_legendre(f, 0.0, 1.0, 1)
    inner, outer = 0.5384693101056831 * 0.5, 0.906179845938664 * 0.5
    assert f.points == [0.5, 0.5 + inner, 0.5 - inner, 0.5 + outer, 0.5 - outer]
    f.points.clear()
    core.gauss_legendre(f, 0.0, 1.0, 2)
    assert f.calls == 10 and f.points[5] == 0.75


@pytest.mark.parametrize(
    "rule",
    [
        lambda f, n: core.trapezoidal(f, 0.0, 1.0, n),
        lambda f, n: core.simpson(f, 0.0, 1.0, n),
        lambda f, n: core.gauss_legendre(f, 0.0, 1.0, n),
        lambda f, n: core.integrate(f, 0.0, 1.0, "simpson38", n),
    ],
    ids=["trapezoidal", "simpson", "gauss_legendre", "simpson38"],
)
@pytest.mark.parametrize("n", [0, -5, -(2**31)])
def test_non_positive_count_is_refused_before_any_evaluation(record, rule, n):
    f = record(square)
    with pytest.raises(ValueError, match="^Number of intervals must be positive$"):
        rule(f, n)
    with pytest.raises(ValueError, match="^Number of intervals must be positive$"):
        rule(None, n)
    assert f.points == []


@pytest.mark.parametrize(
    "method, n, calls",
    [("simpson", 1000, 1001), ("trapezoidal", 1000, 1001), ("simpson38", 1000, 1000), ("gauss", 1000, 5000), ("simpson38", 5, 4)],
)
def test_evaluation_counts(record, method, n, calls):
    f = record(square)
    core.integrate(f, 0.0, 1.0, method, n)
    assert f.calls == calls


@pytest.mark.parametrize(
    "rule",
    [core.trapezoidal, core.simpson, core.gauss_legendre, core.romberg, core.quad],
    ids=lambda r: r.__name__,
)
def test_reversed_bounds_negate_and_equal_bounds_give_zero(rule):
    assert rule(math.exp, 1.0, 0.0) == pytest.approx(-rule(math.exp, 0.0, 1.0), rel=1e-13)
    assert rule(math.exp, 0.5, 0.5) == 0.0


def test_exactness():
    assert core.simpson(lambda t: t**3 - 2 * t, 0.0, 2.0, 7) == pytest.approx(0.0, abs=1e-14)
    assert core.gauss_legendre(lambda t: t**9, 0.0, 1.0, 1) == pytest.approx(0.1, rel=1e-15)
    assert core.trapezoidal(square, 1.0, 0.0, 4) == -11 / 32
    assert orvane.integrate(square, 0.0, 1.0) == pytest.approx(THIRD, rel=1e-15)


def test_simpson_raises_the_largest_odd_count_without_overflow(record):
    def stop(t):
        if f.calls == 3:
            raise StopIteration
        return t

    f = record(stop)
    with pytest.raises(StopIteration):
        core.simpson(f, 0.0, 1.0, 2**31 - 1)
    assert f.points[2] == 1.0 / 2**31


@pytest.mark.parametrize(
    "alias, name, n", [("trapz", "trapezoidal", 100), ("simps", "simpson", 101), ("gauss_legendre", "gauss", 7), ("simpson38", "simpson38", 999)]
)
def test_method_aliases_are_identical(alias, name, n):
    assert core.integrate(math.exp, 0.0, 1.0, alias, n) == core.integrate(math.exp, 0.0, 1.0, name, n)


def test_front_door_calls_the_rules_with_its_count():
    assert core.integrate(math.exp, 0.0, 1.0, "gauss") == core.gauss_legendre(math.exp, 0.0, 1.0, 1000)
    assert core.integrate(math.exp, 0.0, 1.0, "romberg", 20) == core.romberg(math.exp, 0.0, 1.0)
    assert core.integrate(math.exp, 0.0, 1.0, "simpson38", 1000) == core.integrate(math.exp, 0.0, 1.0, "simpson38", 999)


@pytest.mark.parametrize("method", ["Simpson", "", "quad", "simpson ", "simpson3"])
def test_unknown_method_is_reported_before_the_count(record, method):
    f = record(square)
    with pytest.raises(ValueError) as caught:
        core.integrate(f, 0.0, 1.0, method, -1)
    assert str(caught.value) == "Unknown integration method: " + method
    assert f.points == []


@pytest.mark.parametrize(
    "method, shown",
    [("simp\0son", "simp\0son"), (b"\xffsimpson\xfe", "\\xffsimpson\\xfe")],
    ids=["nul", "bytes-not-utf-8"],
)
def test_unknown_method_text_used_to_stop_at_nul_or_become_unicode_decode_error(method, shown):
    with pytest.raises(ValueError) as caught:
        core.integrate(square, 0.0, 1.0, method)
    assert type(caught.value) is ValueError
    assert str(caught.value) == "Unknown integration method: " + shown


def test_romberg_rows_and_tolerance(record):
    f = record(lambda t: 2 * t + 1)
    assert core.romberg(f, 0.0, 1.0) == 2.0 and f.calls == 3
    for tol in (0.0, -1.0, math.nan):
        f = record(square)
        core.romberg(f, 0.0, 1.0, 3, tol)
        assert f.calls == 5
    f = record(math.sin)
    assert core.romberg(f, 0.0, math.pi) == pytest.approx(2.0, abs=1e-10)
    assert f.calls == 65


@pytest.mark.parametrize("rows", [0, -1, -(2**31)])
def test_romberg_row_limits_below_one_are_refused_alike_negatives_used_to_quote_the_vector_library(record, rows):
    f = record(square)
    with pytest.raises(ValueError, match="^Number of iterations must be positive$"):
        core.romberg(f, 0.0, 1.0, rows)
    assert f.calls == 0


def test_integrate_refuses_romberg_rows_below_one(record):
    f = record(square)
    with pytest.raises(ValueError):
        core.integrate(f, 0.0, 1.0, "romberg", 0)
    assert f.points == []


STEP = lambda t: 1.0 if t > 1 / 3 else 0.0  # noqa: E731  never meets a Romberg tolerance


@pytest.mark.parametrize(
    "call",
    [lambda f: core.integrate(f, 0.0, 1.0, "romberg"), lambda f: core.romberg(f, 0.0, 1.0, 10**6)],
    ids=["front-door-default-1000-rows", "a-million-rows"],
)
def test_romberg_work_is_capped_at_21_rows(record, call):
    f = record(STEP)
    assert call(f) == pytest.approx(2 / 3, abs=1e-5)
    assert f.calls == 2**20 + 1


def test_romberg_stops_at_the_first_nan_diagonal(record):
    f = record(lambda t: math.nan if t > 0.9 else t)
    assert math.isnan(core.romberg(f, 0.0, 1.0, 1000))
    assert f.calls == 3


def test_quad_refuses_non_positive_and_nan_tolerance(record):
    f = record(square)
    for tol in (0.0, -1.0, math.nan):
        with pytest.raises(ValueError, match="^Tolerance must be positive$"):
            core.quad(f, 0.0, 1.0, tol)
    assert f.points == []


def test_quad_recursion_is_depth_first_left_before_right(record):
    f = record(lambda t: t**4)
    assert core.quad(f, 0.0, 1.0, 1e-8, 1) == pytest.approx(77 / 384, rel=1e-15)
    assert f.points == [0.0, 1.0, 0.5, 0.25, 0.75, 0.0, 0.5, 0.25, 0.5, 1.0, 0.75]


def test_quad_accuracy():
    assert core.quad(math.exp, 0.0, 1.0) == pytest.approx(math.e - 1, abs=1e-11)
    assert core.quad(math.sin, 0.0, math.pi) == pytest.approx(2.0, abs=1e-11)


def test_quad_interval_with_nan_estimates_is_not_split(record):
    f = record(lambda t: math.nan if t > 0.9 else t)
    assert math.isnan(core.quad(f, 0.0, 1.0))
    assert f.calls == 5


@pytest.mark.parametrize(
    "f, a, b, tol, max_depth",
    [
        (lambda t: math.sin(1 / t), 1e-6, 1.0, 1e-8, 50),
        (lambda t: 1.0 if t > 1 / 3 else 0.0, 0.0, 1.0, 1e-300, 10**6),
        (math.sin, 0.0, 1.0, 5e-324, 2**31 - 1),
    ],
    ids=["oscillating", "jump-with-deep-limit", "tolerance-below-rounding"],
)
def test_quad_work_is_bounded(record, f, a, b, tol, max_depth):
    g = record(f)
    assert math.isfinite(core.quad(g, a, b, tol, max_depth))
    # Two million evaluations, then at most one five-point pass per pending interval.
    assert 2_000_000 <= g.calls <= 2_000_000 + 5 * 2201


def test_quad_within_budget_matches_plain_recursion(record):
    def reference(f, a, b, tol, max_depth, depth=0):
        fa, fb, m = f(a), f(b), (a + b) * 0.5
        fm = f(m)
        whole = ((b - a) / 6) * ((4 * fm + fa) + fb)
        if depth >= max_depth:
            return whole
        fl, fr = f((m + a) * 0.5), f((m + b) * 0.5)
        q = (b - a) / 12
        halves = q * ((4 * fl + fa) + fm) + q * ((4 * fr + fm) + fb)
        if abs(halves - whole) / 15 < tol:
            return halves + (halves - whole) / 15
        return reference(f, a, m, tol * 0.5, max_depth, depth + 1) + reference(f, m, b, tol * 0.5, max_depth, depth + 1)

    for f, a, b in [(math.sqrt, 0.0, 2.0), (lambda t: 1 / (1e-3 + t * t), -1.0, 1.0), (lambda t: abs(t - 0.3), 0.0, 1.0)]:
        mine, theirs = record(f), record(f)
        assert core.quad(mine, a, b, 1e-10, 30) == reference(theirs, a, b, 1e-10, 30)
        assert mine.points == theirs.points


RULES = {
    "trapezoidal": lambda f, a, b: core.trapezoidal(f, a, b, 7),
    "simpson": lambda f, a, b: core.simpson(f, a, b, 9),
    "simpson38": lambda f, a, b: core.integrate(f, a, b, "simpson38", 9),
    "gauss-1-panel": lambda f, a, b: core.gauss_legendre(f, a, b, 1),
    "gauss-4-panels": lambda f, a, b: core.gauss_legendre(f, a, b, 4),
    "romberg": lambda f, a, b: core.romberg(f, a, b, 6),
    "quad": lambda f, a, b: core.quad(f, a, b, 1e300, 3),
}


@pytest.mark.parametrize("rule", RULES.values(), ids=RULES.keys())
@pytest.mark.parametrize(
    "a, b",
    [(1e308, 1.5e308), (-1.7e308, -1e308), (-1e308, 1.5e308), (1.7e308, -1.7e308)],
    ids=["sum-overflows", "negative-sum-overflows", "width-overflows", "reversed-width-overflows"],
)
def test_rules_used_to_evaluate_at_infinity_when_the_ends_overflow(record, rule, a, b):
    f = record(lambda t: 1.0)
    rule(f, a, b)
    assert f.calls > 2 and all(min(a, b) <= t <= max(a, b) for t in f.points)


@pytest.mark.parametrize(
    "a, b, centre",
    [(0.7e308, 0.8e308, (0.7e308 + 0.8e308) * 0.5), (1e308, 1.5e308, 1e308 * 0.5 + 1.5e308 * 0.5)],
    ids=["sum-fits", "sum-overflows"],
)
def test_midpoint_is_the_plain_formula_until_the_sum_overflows(record, a, b, centre):
    quad_f, gauss_f = record(lambda t: 1.0), record(lambda t: 1.0)
    core.quad(quad_f, a, b, 1e300, 0)
    core.gauss_legendre(gauss_f, a, b, 1)
    assert quad_f.points == [a, b, centre]
    assert gauss_f.points[0] == centre


@pytest.mark.parametrize(
    "f, infinity",
    [(lambda t: math.inf, math.inf), (lambda t: -math.inf, -math.inf), (lambda t: 1 / t if t else math.inf, math.inf)],
    ids=["inf", "minus-inf", "pole-at-an-end"],
)
def test_quad_used_to_spend_its_budget_on_an_infinite_integrand(record, f, infinity):
    g = record(f)
    assert core.quad(g, 0.0, 1.0) == infinity
    assert g.calls == 5

