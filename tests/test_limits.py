import math
import struct

import pytest

import _orvane_core
import orvane

INF = math.inf
NAN = math.nan

# The walk towards a point: steps 0.1 * 2^-i, each an exact power-of-two
# scaling of 0.1.
STEPS = [math.ldexp(0.1, -i) for i in range(30)]
LEFT_OF_0 = [-h for h in STEPS]
RIGHT_OF_0 = STEPS
POWERS = [float(10**i) for i in range(1, 21)]

NO_LIMIT = ("nan", False, False, 0.0)
NO_LIMIT_TEXT = "LimitResult(value=nan, exists=False, is_finite=False, confidence=0)"

NEGATIVE_NAN = struct.unpack("<d", struct.pack("<Q", 0xFFF8000000000000))[0]


# The raw module; the package re-exports these very objects (tested once, by identity).
@pytest.fixture
def lib():
    return _orvane_core


def fields(result):
    """The four fields, with a NaN value spelt "nan" so that tuples compare."""
    values = (result.value, result.exists, result.is_finite, result.confidence)
    return tuple("nan" if isinstance(v, float) and math.isnan(v) else v for v in values)


def blow_up(t):
    """1/t^2, replaced by +inf for |t| < 0.02."""
    return 1.0 / (t * t) if abs(t) >= 0.02 else INF


def signed_blow_up(t):
    """1/t with an infinity of the matching sign for |t| < 0.02."""
    return 1.0 / t if abs(t) >= 0.02 else math.copysign(INF, t)


# ---------------------------------------------------------------------------
# Limits at a point: evaluation order and results


@pytest.mark.parametrize(
    "direction, points",
    [
        ("left", LEFT_OF_0),
        ("right", RIGHT_OF_0),
        ("both", LEFT_OF_0 + RIGHT_OF_0),
    ],
    ids=["left", "right", "both-left-first"],
)
def test_constant_walks_every_point_in_order(lib, record, direction, points):
    # Equal values never settle early (the step must shrink strictly).
    f = record(lambda t: 3.0)
    result = lib.limit(f, 0.0, direction)
    assert f.points == points
    assert fields(result) == (3.0, True, True, 1.0)


def test_points_are_one_addition_away_from_x(lib, record):
    f = record(lambda t: 3.0)
    lib.limit(f, 1.0)
    assert f.points == [1.0 - h for h in STEPS] + [1.0 + h for h in STEPS]


def test_docstring_example_stops_early_on_each_side(lib, record):
    f = record(lambda x: (x**2 - 1) / (x - 1))
    result = lib.limit(f, 1.0)
    assert fields(result) == (2.0, True, True, 1.0)
    assert f.points == [1.0 - h for h in STEPS[:26]] + [1.0 + h for h in STEPS[:26]]
    assert repr(result) == "LimitResult(value=2, exists=True, is_finite=True, confidence=1)"


def test_jump_has_one_sided_limits_but_no_two_sided_limit(lib, record):
    f = record(lambda t: abs(t) / t)
    assert fields(lib.limit(f, 0.0)) == NO_LIMIT
    assert f.calls == 60
    f = record(lambda t: abs(t) / t)
    assert fields(lib.limit(f, 0.0, "left")) == (-1.0, True, True, 1.0)
    assert f.calls == 30
    with pytest.raises(RuntimeError, match="^Limit does not exist$"):
        lib.limit_value(lambda t: abs(t) / t, 0.0)
    assert lib.limit_value(lambda t: abs(t) / t, 0.0, "+") == 1.0


def test_reciprocal_reports_zero_with_tiny_confidence(lib):
    # Both sides store +-10 * 2^i and extrapolate to exactly 0; only the
    # confidence tells that nothing settled.
    result = lib.limit(lambda t: 1.0 / t, 0.0)
    assert fields(result) == (0.0, True, True, 3.7252902984619144e-20)
    assert repr(result) == "LimitResult(value=0, exists=True, is_finite=True, confidence=3.72529e-20)"


@pytest.mark.parametrize(
    "function, calls, expected",
    [
        (lambda t: NAN, 30, NO_LIMIT),
        (lambda t: NEGATIVE_NAN, 30, NO_LIMIT),
        # Leading NaNs are passed over: storing starts at h = 0.00625.
        (lambda t: NAN if abs(t) > 0.01 else t + 5.0, 29, (4.999999999999998, True, True, 1.0)),
        # Two values stored, then the first NaN ends the walk.
        (lambda t: t + 5.0 if abs(t) >= 0.04 else NAN, 3, NO_LIMIT),
    ],
    ids=["nan-everywhere", "negative-nan-everywhere", "nan-far-from-x", "nan-near-x"],
)
def test_nan_values_are_never_stored(lib, record, function, calls, expected):
    f = record(function)
    result = lib.limit(f, 0.0, "right")
    assert f.points == RIGHT_OF_0[:calls]
    assert fields(result) == expected


def test_walk_of_three_values_still_reports_a_limit(lib, record):
    # NaN except at h = 0.00625, 0.003125, 0.0015625: four points skipped,
    # three stored, the next NaN ends the walk and the finish extrapolates.
    f = record(lambda t: t + 5.0 if 0.0015 < t <= 0.01 else NAN)
    result = lib.limit(f, 0.0, "right")
    assert f.points == RIGHT_OF_0[:8]
    assert result.value == pytest.approx(5.0, rel=1e-15)
    assert (result.exists, result.is_finite) == (True, True)
    assert result.confidence == pytest.approx(1e-10 / (0.0015625 / 5.0 + 1e-10), rel=1e-9)


@pytest.mark.parametrize(
    "direction, calls",
    [("right", 4), ("left", 4), ("both", 8)],
    ids=["right", "left", "both"],
)
def test_blow_up_after_steady_growth(lib, record, direction, calls):
    f = record(blow_up)
    result = lib.limit(f, 0.0, direction)
    assert f.calls == calls
    assert fields(result) == (INF, True, False, 0.8)
    assert repr(result) == "LimitResult(value=inf, exists=True, is_finite=False, confidence=0.8)"


@pytest.mark.parametrize(
    "values, calls, expected",
    [
        ([10.0, 100.0, 1000.0], 4, (INF, True, False, 0.8)),
        ([-10.0, -100.0, -1000.0], 4, (INF, True, False, 0.8)),
        # The tail grows, the start does not: the infinity is stored and the
        # walk goes on to the finish.
        ([5.0, 5.0, 100.0, 1000.0], 30, (INF, True, False, 1.0)),
        ([100.0, 105.0, 110.25], 30, (INF, True, False, 1.0)),
    ],
    ids=["steady-growth", "steady-growth-of-magnitude", "flat-start", "five-percent-growth"],
)
def test_blow_up_needs_growth_over_the_whole_stored_sequence(lib, record, values, calls, expected):
    remaining = iter(values)
    f = record(lambda t: next(remaining, INF))
    assert fields(lib.limit(f, 0.0, "right")) == expected
    assert f.calls == calls


def test_infinity_after_fewer_than_three_values_is_stored(lib, record):
    # 10, 100, +inf, then NaN: the infinity comes too early to be a blow-up,
    # and the finish extrapolates the three stored values.
    values = iter([10.0, 100.0, INF])
    f = record(lambda t: next(values, NAN))
    assert fields(lib.limit(f, 0.0, "right")) == (INF, True, False, 1.0)
    assert f.calls == 4


def test_negative_blow_up_on_both_sides_joins(lib):
    result = lib.limit(lambda t: -blow_up(t), 0.0)
    assert fields(result) == (-INF, True, False, 0.8)
    assert lib.limit_value(lambda t: -blow_up(t), 0.0) == -INF


def test_joined_infinities_keep_the_lower_confidence(lib):
    # Left: +inf everywhere (confidence 1); right: a blow-up (0.8).
    result = lib.limit(lambda t: INF if t < 0 else blow_up(t), 0.0)
    assert fields(result) == (INF, True, False, 0.8)


def test_early_stop_needs_five_values(lib, record):
    # At four values the last step is already tiny and shrinking.
    values = iter([2.0, 1.5, 1.0 + 1e-12, 1.0 + 1e-13, 1.0 + 1e-14])
    f = record(lambda t: next(values, 1.0))
    result = lib.limit(f, 0.0, "right")
    assert f.calls == 5
    assert (result.value, result.exists, result.is_finite, result.confidence) == (
        pytest.approx(1.0), True, True, 1.0)


@pytest.mark.parametrize(
    "tol, expected",
    [
        (NAN, (0.0, True, True, 1.0)),
        (0.0, NO_LIMIT),
        (-1.0, NO_LIMIT),
        (1e-3, NO_LIMIT),
    ],
    ids=["nan-tol-always-agrees", "zero-tol", "negative-tol", "positive-tol"],
)
def test_join_of_finite_sides_by_tolerance(lib, record, tol, expected):
    # The sides are -1 and 1; no tolerance lets a side settle early.
    f = record(lambda t: abs(t) / t)
    assert fields(lib.limit(f, 0.0, tol=tol)) == expected
    assert f.calls == 60


@pytest.mark.parametrize(
    "left, right, tol, agree",
    [
        (1.0, 1.0 + 1e-9, 1e-10, True),
        # The gap is measured against at least 1 ...
        (0.1, 0.1 + 5e-8, 1e-10, True),
        (0.1, 0.1 + 2e-7, 1e-10, False),
        # ... and against the larger side: 1 / 1001 is within 1000 tol, 1 / 1000 is not.
        (1000.0, 1001.0, 9.995e-7, True),
        (1001.0, 1000.0, 9.995e-7, True),
        (1000.0, 1001.0, 9.9e-7, False),
    ],
    ids=["close", "small-values", "small-values-apart", "larger-side-scales",
         "larger-side-scales-swapped", "large-values-apart"],
)
def test_join_of_finite_sides_by_relative_gap(lib, left, right, tol, agree):
    result = lib.limit(lambda t: left if t < 0 else right, 0.0, tol=tol)
    assert fields(result) == (((left + right) * 0.5, True, True, 1.0) if agree else NO_LIMIT)


# ---------------------------------------------------------------------------
# Mended faults and the results they leave alone


def test_opposite_infinite_sides_reported_an_existing_nan_limit(lib, record):
    f = record(signed_blow_up)
    assert fields(lib.limit(f, 0.0)) == NO_LIMIT
    assert f.calls == 8
    assert fields(lib.limit(signed_blow_up, 0.0, "-")) == (-INF, True, False, 0.8)
    with pytest.raises(RuntimeError, match="^Limit does not exist$"):
        lib.limit_value(signed_blow_up, 0.0)


def test_infinite_and_finite_sides_reported_an_infinite_limit(lib):
    def f(t):
        return t + 5.0 if t < 0 else blow_up(t)

    left = lib.limit(f, 0.0, "left")
    assert (left.value, left.exists, left.is_finite) == (pytest.approx(5.0), True, True)
    assert fields(lib.limit(f, 0.0, "right")) == (INF, True, False, 0.8)
    assert fields(lib.limit(f, 0.0)) == NO_LIMIT
    with pytest.raises(RuntimeError, match="^Limit does not exist$"):
        lib.limit_value(f, 0.0)


@pytest.mark.parametrize("direction", ["both", "left", "right"])
def test_infinite_everywhere_reported_a_nan_limit(lib, record, direction):
    # Three equal infinities make the extrapolation inf - inf.
    f = record(lambda t: INF)
    result = lib.limit(f, 0.0, direction)
    assert fields(result) == (INF, True, False, 1.0)
    assert f.calls == (60 if direction == "both" else 30)
    assert lib.limit_value(lambda t: INF, 0.0, direction) == INF


def test_infinity_before_a_finite_last_value_reported_a_nan_limit_at_infinity(lib):
    # Last three values 5, inf, 5: the extrapolation is NaN, the last value is not.
    result = lib.limit_inf(lambda x: INF if x == 1e19 else 5.0)
    assert fields(result) == (5.0, True, True, 0.8)


# ---------------------------------------------------------------------------
# Limits at infinity


@pytest.mark.parametrize(
    "direction, points",
    [("positive", POWERS), ("negative", [-x for x in POWERS])],
    ids=["positive", "negative"],
)
def test_limit_inf_evaluates_twenty_powers_of_ten(lib, record, direction, points):
    f = record(lambda x: 7.0)
    result = lib.limit_inf(f, direction)
    assert f.points == points
    assert fields(result) == (7.0, True, True, 1.0)


@pytest.mark.parametrize(
    "function, direction, expected, text",
    [
        (lambda x: 1 / x, "positive", (1e-20, True, True, 1.0),
         "LimitResult(value=1e-20, exists=True, is_finite=True, confidence=1)"),
        (lambda x: (2 * x + 1) / (x + 3), "positive", (2.0, True, True, 1.0), None),
        (math.atan, "negative", (-1.5707963267948966, True, True, 1.0),
         "LimitResult(value=-1.5708, exists=True, is_finite=True, confidence=1)"),
        (lambda x: 1e6, "positive", (1e6, True, True, 1.0),
         "LimitResult(value=1e+06, exists=True, is_finite=True, confidence=1)"),
        # Growth that stays finite is not divergence; only the confidence doubts.
        (lambda x: x, "positive", (0.0, True, True, 0.6400000000000001),
         "LimitResult(value=0, exists=True, is_finite=True, confidence=0.64)"),
        (lambda x: x if x < 1e20 else INF, "positive", (INF, True, False, 0.9),
         "LimitResult(value=inf, exists=True, is_finite=False, confidence=0.9)"),
        (lambda x: x if x > -1e20 else -INF, "negative", (-INF, True, False, 0.9),
         "LimitResult(value=-inf, exists=True, is_finite=False, confidence=0.9)"),
        # Equal infinities in a row neither rise nor fall.
        (lambda x: x if x < 1e16 else INF, "positive", NO_LIMIT, NO_LIMIT_TEXT),
        (lambda x: x if x in (10.0, 1e5, 1e10, 1e15) else NAN, "positive", NO_LIMIT, NO_LIMIT_TEXT),
        # NaNs never end the walk: 17 values are stored.
        (lambda x: 1 / x if x < 1e18 else NAN, "positive", (1e-17, True, True, 1.0), None),
    ],
    ids=["reciprocal", "rational", "atan-negative", "constant-million", "identity",
         "rise-to-inf", "fall-to-minus-inf", "repeated-inf", "four-values", "nan-tail"],
)
def test_limit_inf_results(lib, record, function, direction, expected, text):
    f = record(function)
    result = lib.limit_inf(f, direction)
    assert f.calls == 20
    assert fields(result) == expected
    if text is not None:
        assert repr(result) == str(result) == text


def test_limit_inf_of_oscillation_exists_with_low_confidence(lib):
    result = lib.limit_inf(math.sin)
    assert (result.exists, result.is_finite, result.confidence) == (True, True, 0.6400000000000001)


@pytest.mark.parametrize(
    "function, tol, confidence",
    [
        (lambda x: 7.0, -1.0, 0.6400000000000001),
        (lambda x: x, NAN, 1.0),
        (lambda x: x, 0.0, 0.6400000000000001),
        (lambda x: 1 / x, 0.0, 0.6400000000000001),
        (lambda x: 1 / x, 1.0, 1.0),
    ],
    ids=["negative-tol", "nan-tol", "zero-tol", "zero-tol-tiny-steps", "wide-tol"],
)
def test_limit_inf_confidence_by_tolerance(lib, function, tol, confidence):
    assert lib.limit_inf(function, tol=tol).confidence == confidence


# ---------------------------------------------------------------------------
# Direction texts


@pytest.mark.parametrize(
    "text, points",
    [
        ("-", LEFT_OF_0),
        ("left", LEFT_OF_0),
        ("Left", LEFT_OF_0),
        (b"left", LEFT_OF_0),
        ("+", RIGHT_OF_0),
        ("right", RIGHT_OF_0),
        ("Right", RIGHT_OF_0),
        (bytearray(b"+"), RIGHT_OF_0),
        ("both", LEFT_OF_0 + RIGHT_OF_0),
        ("Both", LEFT_OF_0 + RIGHT_OF_0),
        ("", LEFT_OF_0 + RIGHT_OF_0),
        ("LEFT", LEFT_OF_0 + RIGHT_OF_0),
        ("l", LEFT_OF_0 + RIGHT_OF_0),
        ("left ", LEFT_OF_0 + RIGHT_OF_0),
        ("left\0", LEFT_OF_0 + RIGHT_OF_0),
        ("up", LEFT_OF_0 + RIGHT_OF_0),
    ],
    ids=lambda v: repr(v) if not isinstance(v, list) else None,
)
def test_direction_text(lib, record, text, points):
    f = record(lambda t: 3.0)
    lib.limit(f, 0.0, text)
    assert f.points == points


def test_limit_value_reads_direction_like_limit(lib, record):
    f = record(lambda t: abs(t) / t)
    assert lib.limit_value(f, 0.0, direction="Left") == -1.0
    assert f.points == LEFT_OF_0


@pytest.mark.parametrize(
    "text, first_point",
    [
        ("-", -10.0),
        ("-inf", -10.0),
        ("negative", -10.0),
        ("positive", 10.0),
        ("+", 10.0),
        ("+inf", 10.0),
        ("inf", 10.0),
        ("", 10.0),
        ("Negative", 10.0),
        ("NEGATIVE", 10.0),
        ("-inf ", 10.0),
        ("negative ", 10.0),
        (b"-inf", -10.0),
    ],
    ids=repr,
)
def test_infinity_direction_text(lib, record, text, first_point):
    f = record(lambda x: 7.0)
    lib.limit_inf(f, text)
    assert f.points[0] == first_point


# ---------------------------------------------------------------------------
# Errors


@pytest.mark.parametrize(
    "call",
    [
        lambda lib: lib.limit(None, 0.0),
        lambda lib: lib.limit_value(None, 0.0, "left"),
        lambda lib: lib.limit_inf(None),
    ],
    ids=["limit", "limit_value", "limit_inf"],
)
def test_none_callable_raises_runtime_error(lib, call):
    with pytest.raises(RuntimeError):
        call(lib)


@pytest.mark.parametrize(
    "call, calls",
    [
        (lambda lib, f: lib.limit(f, 0.0), 3),
        (lambda lib, f: lib.limit_value(f, 0.0), 3),
        (lambda lib, f: lib.limit_inf(f), 3),
    ],
    ids=["limit", "limit_value", "limit_inf"],
)
def test_callable_error_propagates_unchanged_and_stops_the_walk(lib, record, call, calls):
    error = ZeroDivisionError("from the callable")
    count = iter(range(100))

    def function(t):
        if next(count) == 2:
            raise error
        return 1.0

    f = record(function)
    with pytest.raises(ZeroDivisionError) as caught:
        call(lib, f)
    assert caught.value is error
    assert f.calls == calls


def test_overflowing_exponential_raises_at_one_thousand(lib, record):
    f = record(math.exp)
    with pytest.raises(OverflowError):
        lib.limit_inf(f)
    assert f.points == [10.0, 100.0, 1000.0]


def test_unconvertible_result_raises_runtime_error(lib):
    with pytest.raises(RuntimeError, match="^Unable to cast Python instance of type <class 'str'>"):
        lib.limit(lambda t: "1", 0.0)


@pytest.mark.parametrize(
    "call",
    [
        lambda lib, f: lib.limit(5, 0.0),
        lambda lib, f: lib.limit(f, "0"),
        lambda lib, f: lib.limit(f, 0.0, 1),
        lambda lib, f: lib.limit(f, 0.0, step=1e-3),
        lambda lib, f: lib.limit_inf(f, None),
        lambda lib, f: lib.limit_value(f),
    ],
    ids=["not-callable", "str-point", "int-direction", "unknown-keyword", "none-direction",
         "missing-point"],
)
def test_bad_arguments_raise_type_error_before_any_evaluation(lib, record, call):
    f = record(lambda t: 1.0)
    with pytest.raises(TypeError):
        call(lib, f)
    assert f.points == []


def test_keywords_and_int_arguments(lib):
    result = lib.limit(f=lambda t: 3, x=1, direction="right", tol=0)
    assert fields(result) == (3.0, True, True, 1.0)
    assert lib.limit_inf(f=lambda x: 7, direction="-", tol=1).value == 7.0


# ---------------------------------------------------------------------------
# Direction and LimitResult as Python sees them


def test_direction_members(lib):
    d = lib.Direction
    assert list(d.__members__) == ["Both", "Left", "Right"]
    assert [int(m) for m in d.__members__.values()] == [0, 1, 2]
    assert [m.name for m in d.__members__.values()] == ["Both", "Left", "Right"]
    assert (lib.Both, lib.Left, lib.Right) == (d.Both, d.Left, d.Right)
    assert lib.Both is d.Both and lib.Left is d.Left and lib.Right is d.Right
    assert d(2) == d.Right and d.Left.value == 1


@pytest.mark.parametrize(
    "left, right, equal",
    [
        (_orvane_core.Left, _orvane_core.Left, True),
        (_orvane_core.Left, _orvane_core.Right, False),
        (_orvane_core.Left, 1, False),
        (_orvane_core.Both, 0, False),
        (_orvane_core.Right, 2.0, False),
    ],
    ids=["same-member", "other-member", "left-vs-1", "both-vs-0", "right-vs-2.0"],
)
def test_direction_equality_is_strict(left, right, equal):
    assert (left == right) is equal
    assert (left != right) is not equal


@pytest.mark.parametrize(
    "operation",
    [lambda a, b: a < b, lambda a, b: a | b, lambda a, b: a + 1],
    ids=["ordering", "bitwise", "arithmetic"],
)
def test_direction_is_not_arithmetic(operation):
    with pytest.raises(TypeError):
        operation(_orvane_core.Left, _orvane_core.Right)


def test_direction_doc(lib):
    assert lib.Direction.__doc__ == (
        "Direction of limit approach\n\nMembers:\n\n"
        "  Both : Two-sided limit\n\n"
        "  Left : Left-hand limit (x -> a-)\n\n"
        "  Right : Right-hand limit (x -> a+)"
    )


def test_limit_result_cannot_be_constructed(lib):
    with pytest.raises(TypeError, match=": No constructor defined!$"):
        lib.LimitResult()
    with pytest.raises(TypeError):
        lib.LimitResult(1.0, True, True, 1.0)


@pytest.mark.parametrize("name", ["value", "exists", "is_finite", "confidence", "other"])
def test_limit_result_is_read_only(lib, name):
    result = lib.limit(lambda t: 3.0, 0.0, "+")
    with pytest.raises(AttributeError):
        setattr(result, name, 1.0)
    assert fields(result) == (3.0, True, True, 1.0)


def test_limit_result_class_and_properties(lib):
    cls = lib.LimitResult
    assert cls.__doc__ == "Result of a limit computation"
    assert [cls.value.__doc__, cls.exists.__doc__, cls.is_finite.__doc__, cls.confidence.__doc__] == [
        "The computed limit value",
        "Whether the limit exists",
        "Whether the limit is finite",
        "Confidence estimate (0-1)",
    ]
    result = lib.limit(lambda t: 1.0, 0.0)
    assert [type(v) for v in (result.value, result.exists, result.is_finite, result.confidence)] == [
        float, bool, bool, float]
    assert isinstance(result, cls)


def test_results_are_separate_objects_compared_by_identity(lib):
    first = lib.limit(lambda t: 1.0, 0.0)
    second = lib.limit(lambda t: 1.0, 0.0)
    assert first is not second and first != second
    assert first == first


def test_no_limit_result(lib):
    result = lib.limit(lambda t: NAN, 0.0)
    assert fields(result) == NO_LIMIT
    assert math.copysign(1.0, result.value) == 1.0
    assert repr(result) == str(result) == NO_LIMIT_TEXT


# ---------------------------------------------------------------------------
# Signatures and docstrings

LIMIT_DOC = """
        Compute the limit of f(x) as x approaches a given value.

        Parameters
        ----------
        f : callable
            The function.
        x : float
            The point to approach.
        direction : str, optional
            Direction of approach: 'both', 'left'/'-', 'right'/'+' (default: 'both').
        tol : float, optional
            Tolerance for convergence detection (default: 1e-10).

        Returns
        -------
        LimitResult
            Object containing the limit value and metadata.

        Examples
        --------
        >>> import orvane
        >>> f = lambda x: (x**2 - 1) / (x - 1)  # = x + 1 for x \u2260 1
        >>> result = orvane.limit(f, 1.0)
        >>> result.value  # Limit is 2
        2.0
    """

LIMIT_INF_DOC = """
        Compute the limit of f(x) as x approaches infinity.

        Parameters
        ----------
        f : callable
            The function.
        direction : str, optional
            'positive'/'+' for +\u221e, 'negative'/'-' for -\u221e (default: 'positive').
        tol : float, optional
            Tolerance for convergence (default: 1e-8).

        Returns
        -------
        LimitResult
            Object containing the limit value and metadata.

        Examples
        --------
        >>> import orvane
        >>> f = lambda x: 1/x
        >>> result = orvane.limit_inf(f)
        >>> result.value  # Limit is 0
        0.0
    """

LIMIT_VALUE_DOC = "Compute limit and return just the value (raises exception if limit doesn't exist)."


@pytest.mark.parametrize(
    "name, signature, doc",
    [
        ("limit",
         "limit(f: Callable[[float], float], x: float, direction: str = 'both', tol: float = 1e-10)"
         " -> _orvane_core.LimitResult",
         LIMIT_DOC),
        ("limit_inf",
         "limit_inf(f: Callable[[float], float], direction: str = 'positive', tol: float = 1e-08)"
         " -> _orvane_core.LimitResult",
         LIMIT_INF_DOC),
        ("limit_value",
         "limit_value(f: Callable[[float], float], x: float, direction: str = 'both', tol: float = 1e-10)"
         " -> float",
         LIMIT_VALUE_DOC),
    ],
    ids=["limit", "limit_inf", "limit_value"],
)
def test_signature_and_docstring(lib, name, signature, doc):
    function = getattr(lib, name)
    assert function.__doc__ == signature + "\n\n" + doc + "\n"
    assert function.__name__ == name
    assert function.__module__ == "_orvane_core"


def test_package_reexports_the_core_objects():
    names = ["Direction", "Both", "Left", "Right", "LimitResult", "limit", "limit_inf", "limit_value"]
    assert all(getattr(orvane, n) is getattr(_orvane_core, n) for n in names)
    assert set(names) <= set(orvane.__all__)


# ---------------------------------------------------------------------------
# Values near the top of the double range


def at_infinity(a, b, c):
    """A function whose last three values towards +infinity are a, b and c."""
    return lambda x: {1e18: a, 1e19: b, 1e20: c}.get(x, 0.0)


@pytest.mark.parametrize(
    "call, value",
    [
        (lambda: _orvane_core.limit(math.exp, 400.0), math.exp(400.0)),
        (lambda: _orvane_core.limit(lambda t: 1e300 * (1 + t), 0.0, "right", 1e-5), 1e300),
        (lambda: _orvane_core.limit_inf(lambda x: 1e200 * (1 + 1 / math.sqrt(x))), 1e200),
        (lambda: _orvane_core.limit(lambda t: 1.5e308, 0.0), 1.5e308),
    ],
    ids=["exp-at-400", "huge-right-side", "huge-at-infinity", "huge-constant"],
)
def test_large_values_used_to_give_infinite_or_missing_limits(call, value):
    result = call()
    assert (result.exists, result.is_finite) == (True, True)
    assert result.value == pytest.approx(value, rel=1e-6)


@pytest.mark.parametrize(
    "step, correction",
    [(1.3e154, lambda d, den: d * d / den), (1.4e154, lambda d, den: d * (d / den))],
    ids=["square-fits", "square-overflows"],
)
def test_aitken_squares_the_step_until_the_square_overflows(step, correction):
    a, b, c = 0.0, 2 * step, 3 * step
    result = _orvane_core.limit_inf(at_infinity(a, b, c))
    assert result.value == c - correction(c - b, a + (c - 2 * b))


def test_finite_values_whose_extrapolation_overflows_give_the_last_value():
    # den is one unit in the last place of 1e300: the correction exceeds every double.
    a, b, c = math.nextafter(-1e300, 0.0), 0.0, 1e300
    result = _orvane_core.limit_inf(at_infinity(a, b, c))
    assert (result.value, result.exists, result.is_finite) == (c, True, True)


@pytest.mark.parametrize(
    "left, right, value",
    [(0.8e308, 0.9e308, (0.8e308 + 0.9e308) * 0.5), (1.2e308, 1.0e308, 1.2e308 * 0.5 + 1.0e308 * 0.5)],
    ids=["sum-fits", "sum-overflows"],
)
def test_two_sided_mean_is_the_plain_formula_until_the_sum_overflows(left, right, value):
    result = _orvane_core.limit(lambda t: left if t < 0 else right, 0.0, "both", 1e-3)
    assert (result.value, result.exists, result.is_finite) == (value, True, True)
