"""orvane.precise.cubature: accuracy over boxes, infinite ranges and regions bounded by
callables, where it evaluates, its shortfalls, its refusals, and the three ways of calling f."""

import ctypes
import math
import threading

import numpy as np
import pytest

from orvane.precise import AccuracyWarning, cubature, integral

E = math.e
inf = math.inf


def half_circle(x):
    return math.sqrt(max(0.0, 1.0 - x * x))


# f (of an array of shape (d,)), lower, upper, exact
CASES = {
    "exp(x + y) on a rectangle": (lambda x: math.exp(x[0] + x[1]), [0.0, -1.0], [1.0, 2.0], (E - 1) * (E**2 - 1 / E)),
    # The real part of a product of one-dimensional integrals of exponentials.
    "cos(x + 2y - z) on a box": (lambda x: math.cos(x[0] + 2 * x[1] - x[2]), [0.0] * 3, [1.0] * 3,
                                 ((np.exp(1j) - 1) / 1j * (np.exp(2j) - 1) / 2j * (np.exp(-1j) - 1) / -1j).real),
    "product peak, d = 4": (lambda x: math.prod(1.0 / (1.0 + (v - 0.3) ** 2) for v in x), [0.0] * 4, [1.0] * 4,
                            (math.atan(0.7) + math.atan(0.3)) ** 4),
    "exp(-x - y - z) cos(x - y) on the octant": (lambda x: math.exp(-x.sum()) * math.cos(x[0] - x[1]), [0.0] * 3,
                                                 [inf] * 3, 0.5),
    "Gaussian over the plane": (lambda x: math.exp(-x[0] ** 2 - x[1] ** 2), [-inf, -inf], [inf, inf], math.pi),
    "Gaussian over half the plane, infinite below": (lambda x: math.exp(-x[0] ** 2 - x[1] ** 2), [-inf, -inf],
                                                    [inf, 0.0], math.pi / 2),
    "exp(-x - y) on the quadrant": (lambda x: math.exp(-x[0] - x[1]), [0.0, 0.0], [inf, inf], 1.0),
    "triangle 0 <= y <= x <= 1": (lambda x: math.exp(x[0] + x[1]), [0.0, 0.0], [1.0, lambda x: x], (E - 1) ** 2 / 2),
    "unit disk": (lambda x: math.exp(-x[0] ** 2 - x[1] ** 2), [-1.0, lambda x: -half_circle(x)], [1.0, half_circle],
                  math.pi * (1 - 1 / E)),
    "simplex": (lambda x: math.exp(x.sum()), [0.0] * 3, [1.0, lambda x: 1 - x, lambda x, y: 1 - x - y], (E - 2) / 2),
    "region under a curve": (lambda x: x[1], [0.0, 0.0], [math.pi, math.sin], math.pi / 4),
}


@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_value_within_the_tolerance(case):
    f, lower, upper, exact = case
    result = cubature(f, lower, upper, rtol=1e-9)
    assert result.converged
    assert abs(result.value - exact) <= 1e-8 * abs(exact)


@pytest.mark.parametrize(
    "name", ["exp(x + y) on a rectangle", "cos(x + 2y - z) on a box", "triangle 0 <= y <= x <= 1", "simplex",
             "region under a curve"])
def test_an_easy_integral_takes_one_box(name):
    # Linear edges need no smoothing: the plainly mapped first box is the whole cost.
    f, lower, upper, exact = CASES[name]
    result = cubature(f, lower, upper)
    assert result.converged and result.evaluations == 15 ** len(lower)
    assert abs(result.value - exact) <= 1e-8 * abs(exact)


def test_points_strictly_inside_as_float64_arrays_and_every_one_counted():
    seen = []

    def f(x):
        seen.append(x.copy())
        assert x.dtype == np.float64 and x.shape == (3,)
        return math.cos(x.sum())

    lower, upper = np.array([0.0, -1.0, 2.0]), np.array([1.0, 0.5, 2.25])
    result = cubature(f, lower, upper)
    points = np.array(seen)
    assert result.evaluations == len(points)
    assert np.all(points > lower) and np.all(points < upper)


def test_vectorized_f_gets_the_same_points_as_columns_and_gives_the_same_result():
    seen, columns = [], []

    def f(x):
        seen.append(x.copy())
        return math.exp(-x @ x)

    def f_vectorized(x):
        assert x.dtype == np.float64 and x.ndim == 2 and x.shape[0] == 2
        columns.append(x.T.copy())
        return np.exp(-np.sum(x * x, axis=0))

    plain = cubature(f, [0.0, -inf], [1.0, inf])
    vectorized = cubature(f_vectorized, [0.0, -inf], [1.0, inf], vectorized=True)
    assert np.array_equal(np.concatenate(columns), np.array(seen))
    assert vectorized == plain


def test_a_kept_argument_is_not_overwritten():
    kept = []
    cubature(lambda x: kept.append(x) or 1.0, [0.0, 0.0], [1.0, 1.0], max_evaluations=2000)
    assert len({id(x) for x in kept}) == len(kept)
    assert len({tuple(x) for x in kept}) == len(kept)


def test_one_dimension_is_the_adaptive_integral():
    result = cubature(lambda x: math.log(x[0]), [0.0], [1.0])
    assert result == integral(math.log, 0.0, 1.0, rtol=1e-8)


@pytest.mark.parametrize("swapped", [[0], [1], [0, 1]], ids=["first", "second", "both"])
def test_swapped_limits_count_negatively(swapped):
    lower, upper = [0.0, 0.0], [1.0, 2.0]
    for i in swapped:
        lower[i], upper[i] = upper[i], lower[i]
    result = cubature(lambda x: math.exp(x[0] * x[1]), lower, upper)
    straight = cubature(lambda x: math.exp(x[0] * x[1]), [0.0, 0.0], [1.0, 2.0])
    assert result.value == pytest.approx((-1) ** len(swapped) * straight.value, rel=1e-12)


def test_an_empty_box_is_zero_without_evaluation():
    assert cubature(pytest.fail, [0.0, 1.0], [1.0, 1.0]).evaluations == 0


# A ctypes function double(int, double *) as f: here a thunk around Python, called through its
# pointer all the same.
VECTOR_FUNCTION = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_int, ctypes.POINTER(ctypes.c_double))


def c_exp_sum(n, x):
    return math.exp(sum(x[i] for i in range(n)))


C_EXP_SUM = VECTOR_FUNCTION(c_exp_sum)


def test_a_compiled_callable_is_called_through_its_pointer():
    expected = cubature(lambda x: c_exp_sum(2, x), [0.0, 0.0], [1.0, 1.0])
    assert cubature(C_EXP_SUM, [0.0, 0.0], [1.0, 1.0]) == expected


def test_threads_with_a_compiled_callable_and_callable_limits_agree_with_one_thread():
    upper = [1.0, lambda x: 1.0 - x, lambda x, y: 1.0 - x - y]
    expected = cubature(C_EXP_SUM, [0.0] * 3, upper)
    found = []
    threads = [threading.Thread(target=lambda: found.append(cubature(C_EXP_SUM, [0.0] * 3, upper))) for _ in range(3)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert found == [expected] * 3
    assert expected.value == pytest.approx((E - 2) / 2, rel=1e-9)


def never(x):
    pytest.fail("f was evaluated")


@pytest.mark.parametrize(
    "lower, upper, options, error, message",
    [
        ([0.0, 0.0], [1.0], {}, ValueError, "same length"),
        ([], [], {}, ValueError, "at least one"),
        ([0.0, math.nan], [1.0, 1.0], {}, ValueError, "NaN"),
        ([lambda: 0.0, 0.0], [1.0, 1.0], {}, ValueError, "first coordinate"),
        ([0.0, 0.0], [1.0, 1.0], {"max_evaluations": 224}, ValueError, "225 evaluations"),
        ([0.0] * 3, [1.0] * 3, {"max_evaluations": 3374}, ValueError, "3375 evaluations"),
        ([0.0] * 4, [1.0] * 4, {"max_evaluations": 113}, ValueError, "114 evaluations"),
        ([0.0] * 200, [1.0] * 200, {}, ValueError, "at most 128 dimensions, not 200"),
        ([0.0] * 12, [1.0] * 12, {"max_evaluations": 2031}, ValueError, "2032 evaluations"),
        ("01", [1.0, 1.0], {}, TypeError, "lower must be a sequence"),
        ([0.0, "0"], [1.0, 1.0], {}, TypeError, r"lower\[1\] must be a real number, not str"),
        ([0.0, 0.0], 1.0, {}, TypeError, "upper must be a sequence"),
        ([0.0, 0.0], [1.0, 1.0], {"rtol": math.inf}, ValueError, "rtol must be a finite number"),
        ([0.0, 0.0], [1.0, 1.0], {"max_evaluations": 1e6}, TypeError, "max_evaluations must be an integer"),
    ],
)
def test_bad_arguments_are_refused_before_any_evaluation(lower, upper, options, error, message):
    with pytest.raises(error, match=message):
        cubature(never, lower, upper, **options)


def test_a_non_callable_is_refused():
    with pytest.raises(TypeError, match="f must be callable, not int"):
        cubature(5, [0.0, 0.0], [1.0, 1.0])


@pytest.mark.parametrize(
    "f, vectorized, error, message",
    [
        (lambda x: x, False, TypeError, r"f must return a real number, not ndarray"),
        (lambda x: "x", False, TypeError, "f must return a real number, not str: 'x'"),
        (lambda x: 1.0, True, ValueError, r"array of shape \(225,\), not \(\)"),
        (lambda x: x, True, ValueError, r"array of shape \(225,\), not \(2, 225\)"),
        (lambda x: ["x"] * x.shape[1], True, TypeError, "f must return a real number, not an array of <U1"),
    ],
    ids=["array per point", "str per point", "scalar vectorized", "(d, k) vectorized", "strings vectorized"],
)
def test_a_result_of_the_wrong_kind_or_shape_is_refused(f, vectorized, error, message):
    with pytest.raises(error, match=message):
        cubature(f, [0.0, 0.0], [1.0, 1.0], vectorized=vectorized)


def test_numpy_scalars_and_zero_dimensional_arrays_are_real_numbers():
    assert cubature(lambda x: np.float32(1.0), [0.0, 0.0], [1.0, 2.0]).value == pytest.approx(2.0, rel=1e-14)
    assert cubature(lambda x: np.array(1.0), [0.0, 0.0], [1.0, 2.0]).value == pytest.approx(2.0, rel=1e-14)


def test_errors_of_f_and_of_a_limit_reach_the_caller_unchanged():
    failure = ZeroDivisionError("here")

    def f(x):
        raise failure

    with pytest.raises(ZeroDivisionError) as raised:
        cubature(f, [0.0, 0.0], [1.0, 1.0])
    assert raised.value is failure
    with pytest.raises(ZeroDivisionError):
        cubature(lambda x: 1.0, [0.0, 0.0], [1.0, lambda x: 1 / 0])


@pytest.mark.parametrize(
    "f, upper",
    [
        (lambda x: math.nan if x[0] > 0.9 else 1.0, [1.0, 1.0]),
        (lambda x: 1.0, [1.0, lambda x: math.nan]),
        (lambda x: math.nan if x[5] > 0.9 else 1.0, [1.0] * 12),
    ],
    ids=["f", "limit", "f, lattice rules"],
)
def test_nan_stops_at_once_with_a_warning(f, upper):
    with pytest.warns(AccuracyWarning, match="NaN"):
        result = cubature(f, [0.0] * len(upper), upper)
    assert math.isnan(result.value) and not result.converged


def test_the_budget_bounds_the_work_with_a_warning():
    with pytest.warns(AccuracyWarning, match="max_evaluations"):
        result = cubature(lambda x: abs(x[0] - x[1]) ** 0.5, [0.0, 0.0], [1.0, 1.0], max_evaluations=1500)
    assert not result.converged
    assert result.evaluations <= 1500
    assert result.value == pytest.approx(8 / 15, rel=1e-2)


def gaussian_peak(a, u):
    """Genz's Gaussian family on the unit cube: f of shape (d, k) points, and its exact integral."""
    a, u = np.asarray(a), np.asarray(u)

    def f(x):
        return np.exp(-np.sum((a[:, None] * (x - u[:, None])) ** 2, axis=0))

    exact = math.prod(math.sqrt(math.pi) / (2 * ai) * (math.erf(ai * (1 - ui)) + math.erf(ai * ui)) for ai, ui in zip(a, u))
    return f, exact


@pytest.mark.parametrize("d", [11, 16, 40])
def test_lattice_rules_beyond_ten_dimensions_bound_their_error(d):
    rng = np.random.default_rng(d)
    f, exact = gaussian_peak(rng.uniform(0.2, 0.6, d), rng.uniform(0.0, 1.0, d))
    result = cubature(f, [0.0] * d, [1.0] * d, rtol=1e-5, vectorized=True)
    assert result.converged
    assert abs(result.value - exact) <= result.error <= 1e-5 * exact
    # The shifts come from a fixed seed: a call is repeatable.
    assert cubature(f, [0.0] * d, [1.0] * d, rtol=1e-5, vectorized=True) == result


def test_lattice_rules_map_infinite_and_callable_limits_and_keep_to_the_budget():
    d = 12
    # exp(-x_1 - x_2) prod(1 + (x_i - 1/2) / 4) over x_1, x_2 >= 0 and the rest in [0, 1]: 1.
    def f(x):
        return np.exp(-x[1] - x[2]) * np.prod(1 + (x[[0, *range(3, d)]] - 0.5) / 4, axis=0)

    result = cubature(f, [0.0] * d, [1.0, inf, inf, *[lambda *y: 1.0] * (d - 3)], rtol=1e-4, vectorized=True)
    assert result.converged
    assert abs(result.value - 1.0) <= result.error <= 1e-4
    with pytest.warns(AccuracyWarning, match="max_evaluations"):
        short = cubature(f, [0.0] * d, [1.0, inf, inf, *[1.0] * (d - 3)], rtol=1e-14, max_evaluations=20_000,
                         vectorized=True)
    assert short.evaluations <= 20_000 and abs(short.value - 1.0) <= short.error


def test_a_vectorized_f_is_called_once_a_step_for_all_boxes_halved_in_it():
    calls = []

    def f(x):
        calls.append(x.shape[1])
        return np.exp(-np.abs(x[0] - 0.3) - np.abs(x[1] - 0.6))

    result = cubature(f, [0.0, 0.0], [1.0, 1.0], rtol=1e-10, vectorized=True)
    assert result.converged and sum(calls) == result.evaluations
    # 225 points a box: one box at a time would take a call for every two boxes.
    assert len(calls) < result.evaluations / 450 / 4
