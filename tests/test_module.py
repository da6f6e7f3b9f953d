"""The module surface: attributes, signature lines, argument and result conversion, error mapping."""

import math
import operator

import pytest

import _orvane_core as core
import orvane

REGISTERED = [
    "__version__",
    "derivative",
    "first_derivative",
    "second_derivative",
    "nth_derivative",
    "forward_difference",
    "backward_difference",
    "derivative_richardson",
    "integrate",
    "quad",
    "trapezoidal",
    "simpson",
    "romberg",
    "gauss_legendre",
    "Direction",
    "Both",
    "Left",
    "Right",
    "LimitResult",
    "limit",
    "limit_inf",
    "limit_value",
    "taylor",
    "maclaurin",
    "taylor_eval",
    "taylor_eval_with_coeffs",
    "taylor_error",
    "radius_of_convergence",
    "PowerSeries",
    "taylor_series",
]

CALLABLE = "f: Callable[[float], float]"
SIGNATURES = {
    "derivative": f"derivative({CALLABLE}, x: float, n: int = 1, h: float = 1e-06) -> float",
    "first_derivative": f"first_derivative({CALLABLE}, x: float, h: float = 1e-06) -> float",
    "second_derivative": f"second_derivative({CALLABLE}, x: float, h: float = 0.0001) -> float",
    "nth_derivative": f"nth_derivative({CALLABLE}, x: float, n: int, h: float = 0.001) -> float",
    "forward_difference": f"forward_difference({CALLABLE}, x: float, h: float = 1e-06) -> float",
    "backward_difference": f"backward_difference({CALLABLE}, x: float, h: float = 1e-06) -> float",
    "derivative_richardson": f"derivative_richardson({CALLABLE}, x: float, h: float = 0.0001) -> float",
    "integrate": f"integrate({CALLABLE}, a: float, b: float, method: str = 'simpson', n: int = 1000) -> float",
    "quad": f"quad({CALLABLE}, a: float, b: float, tol: float = 1e-08, max_depth: int = 50) -> float",
    "trapezoidal": f"trapezoidal({CALLABLE}, a: float, b: float, n: int = 1000) -> float",
    "simpson": f"simpson({CALLABLE}, a: float, b: float, n: int = 1000) -> float",
    "romberg": f"romberg({CALLABLE}, a: float, b: float, max_iter: int = 20, tol: float = 1e-10) -> float",
    "gauss_legendre": f"gauss_legendre({CALLABLE}, a: float, b: float, n: int = 100) -> float",
}

SHORT_DOCS = {
    "first_derivative": "Compute first derivative using central difference method.",
    "second_derivative": "Compute second derivative using central difference method.",
    "nth_derivative": "Compute nth derivative using recursive central differences.",
    "forward_difference": "Compute derivative using forward difference (less accurate).",
    "backward_difference": "Compute derivative using backward difference (less accurate).",
    "derivative_richardson": "Compute derivative using Richardson extrapolation (higher accuracy).",
    "trapezoidal": "Integrate using the trapezoidal rule.",
    "simpson": "Integrate using Simpson's rule.",
    "romberg": "Integrate using Romberg's method (Richardson extrapolation).",
    "gauss_legendre": "Integrate using Gauss-Legendre quadrature.",
}

LONG_DOCS = {
    "derivative": (
        "\n        Compute the nth derivative of f at point x.\n\n        Parameters\n        ----------\n"
        "        f : callable\n            The function to differentiate. Must accept a single float argument.\n"
        "        x : float\n            The point at which to evaluate the derivative.\n"
        "        n : int, optional\n            Order of the derivative (default: 1).\n"
        "        h : float, optional\n            Step size for finite differences (default: 1e-6).\n\n"
        "        Returns\n        -------\n        float\n            Approximation of f^(n)(x).\n\n"
        "        Examples\n        --------\n        >>> import orvane\n        >>> f = lambda x: x**3\n"
        "        >>> orvane.derivative(f, 2.0)  # First derivative: 3x^2 = 12\n        12.0\n"
        "        >>> orvane.derivative(f, 2.0, n=2)  # Second derivative: 6x = 12\n        12.0\n    "
    ),
    "integrate": (
        "\n        Integrate f(x) from a to b using the specified method.\n\n        Parameters\n        ----------\n"
        "        f : callable\n            The function to integrate.\n"
        "        a : float\n            Lower bound of integration.\n"
        "        b : float\n            Upper bound of integration.\n"
        "        method : str, optional\n"
        "            Integration method: 'simpson', 'trapezoidal', 'simpson38', \n"
        "            'gauss', 'romberg' (default: 'simpson').\n"
        "        n : int, optional\n            Number of intervals or iterations (default: 1000).\n\n"
        "        Returns\n        -------\n        float\n            Approximation of the definite integral.\n\n"
        "        Examples\n        --------\n        >>> import orvane\n        >>> f = lambda x: x**2\n"
        "        >>> orvane.integrate(f, 0.0, 1.0)  # ∫x² dx from 0 to 1 = 1/3\n"
        "        0.3333333333333333\n    "
    ),
    "quad": (
        "\n        Adaptive quadrature integration with automatic error control.\n\n"
        "        Uses recursive Simpson's rule with adaptive step size selection.\n\n"
        "        Parameters\n        ----------\n"
        "        f : callable\n            The function to integrate.\n"
        "        a : float\n            Lower bound of integration.\n"
        "        b : float\n            Upper bound of integration.\n"
        "        tol : float, optional\n            Error tolerance (default: 1e-8).\n"
        "        max_depth : int, optional\n            Maximum recursion depth (default: 50).\n\n"
        "        Returns\n        -------\n        float\n            Approximation of the definite integral.\n    "
    ),
}

MODULE_DOC_TAIL = (
    "        - Numerical differentiation (central differences, Richardson extrapolation)\n"
    "        - Numerical integration (trapezoidal, Simpson's, adaptive quadrature)\n"
    "        - Limit computation (one-sided, two-sided, limits at infinity)\n"
    "        - Taylor series expansion and evaluation\n\n"
    "        Example usage:\n            import orvane\n            \n"
    "            # Define a function\n            f = lambda x: x**2\n            \n"
    "            # Compute derivative at x=2\n"
    "            df = orvane.derivative(f, 2.0)  # Returns 4.0\n            \n"
    "            # Integrate from 0 to 1\n"
    "            integral = orvane.integrate(f, 0.0, 1.0)  # Returns ~0.333\n    "
)


def test_module_attributes_in_registration_order():
    names = [name for name in vars(core) if name == "__version__" or not name.startswith("__")]
    assert names == REGISTERED
    assert core.__name__ == "_orvane_core"
    assert core.__version__ == orvane.__version__ == "1.0.0"


def test_module_docstring():
    lines = core.__doc__.split("\n")
    assert lines[0] == ""
    title, underline = lines[1], lines[2]
    assert title.startswith(" " * 8) and "orvane" in title
    assert underline == " " * 8 + "=" * (len(title) - 8 + 1)
    assert lines[3] == ""
    assert lines[4].startswith(" " * 8) and lines[4].endswith("providing:")
    assert "\n".join(lines[5:]) == MODULE_DOC_TAIL


@pytest.mark.parametrize("name", SIGNATURES)
def test_function_docstring_is_signature_then_text(name):
    function = getattr(core, name)
    text = SHORT_DOCS.get(name) or LONG_DOCS[name]
    assert function.__doc__ == f"{SIGNATURES[name]}\n\n{text}\n"
    assert function.__name__ == name
    assert function.__module__ == "_orvane_core"


def test_package_offers_every_attribute_of_the_module():
    for name in REGISTERED:
        assert getattr(orvane, name) is getattr(core, name)
    assert set(orvane.__all__) == set(REGISTERED)


def square(t):
    return t * t


class FloatLike:
    def __float__(self):
        return 2.0


class IndexLike:
    def __index__(self):
        return 2


@pytest.mark.parametrize(
    "x", [2, True + 1, FloatLike(), IndexLike(), 2.0], ids=["int", "bool", "__float__", "__index__", "float"]
)
def test_float_parameters_accept_numbers(x):
    assert core.first_derivative(square, x, 1) == core.first_derivative(square, 2.0, 1.0) == 4.0


@pytest.mark.parametrize(
    "x", ["2", b"2", None, 2j, 10**400, object()], ids=["str", "bytes", "None", "complex", "huge-int", "object"]
)
def test_float_parameters_refuse_non_numbers(record, x):
    f = record(square)
    with pytest.raises(TypeError):
        core.first_derivative(f, x)
    assert f.points == []


class IntByNumberProtocol:
    """Only int() works on it, through nb_int."""

    def __int__(self):
        return 3


@pytest.mark.parametrize(
    "n, order", [(3, 3), (True, 1), (IndexLike(), 2), (IntByNumberProtocol(), 3)], ids=["int", "bool", "__index__", "__int__"]
)
def test_int_parameters_accept_integers(record, n, order):
    f = record(square)
    core.nth_derivative(f, 0.0, n, 0.5)
    assert f.calls == order + 1


@pytest.mark.parametrize(
    "n", [2.0, 2**31, -(2**31) - 1, "2", None], ids=["integral-float", "2**31", "below-int32", "str", "None"]
)
def test_int_parameters_refuse_others(record, n):
    f = record(square)
    with pytest.raises(TypeError):
        core.nth_derivative(f, 1.0, n)
    assert f.points == []


def test_int_parameters_reach_the_32_bit_limits():
    with pytest.raises(ValueError, match="Derivative order must be non-negative"):
        core.nth_derivative(square, 1.0, -(2**31))


@pytest.mark.parametrize("method", ["simpson", b"simpson", bytearray(b"simpson")], ids=["str", "bytes", "bytearray"])
def test_str_parameters_accept_text_and_bytes(method):
    assert core.integrate(square, 0.0, 1.0, method, 10) == core.simpson(square, 0.0, 1.0, 10)


@pytest.mark.parametrize("method", [1, None, "\ud800"], ids=["int", "None", "lone-surrogate"])
def test_str_parameters_refuse_others(method):
    with pytest.raises(TypeError):
        core.integrate(square, 0.0, 1.0, method)


def test_keywords_for_every_parameter():
    assert core.derivative(f=square, x=1.0, n=1, h=1e-05) == core.derivative(square, 1.0, 1, 1e-05)
    assert core.integrate(n=10, method="trapz", b=1.0, a=0.0, f=square) == core.trapezoidal(square, 0.0, 1.0, 10)


@pytest.mark.parametrize(
    "call",
    [
        lambda: core.derivative(square, 1.0, step=0.1),
        lambda: core.derivative(square),
        lambda: core.derivative(square, 1.0, x=1.0),
        lambda: core.derivative(square, 1.0, 1, 1e-6, 5),
        lambda: core.derivative(5, 1.0),
    ],
    ids=["unknown-keyword", "missing", "twice", "too-many", "not-callable"],
)
def test_bad_calls_raise_type_error_naming_the_function(call):
    with pytest.raises(TypeError, match="derivative"):
        call()


class CallableObject:
    def __call__(self, x):
        return 3 * x


class Scale:
    def __init__(self, k):
        self.k = k

    def times(self, x):
        return self.k * x


@pytest.mark.parametrize(
    "f",
    [CallableObject(), Scale(3).times, float, abs],
    ids=["__call__", "bound-method", "class", "builtin"],
)
def test_any_callable_is_accepted(f):
    assert core.forward_difference(f, 1.0, 1.0) == pytest.approx(f(2.0) - f(1.0))


@pytest.mark.parametrize(
    "value, expected", [(3, 3.0), (True, 1.0), (FloatLike(), 2.0), (IndexLike(), 2.0)], ids=["int", "bool", "__float__", "__index__"]
)
def test_callable_results_convert_like_float_arguments(value, expected):
    assert core.nth_derivative(lambda t: value, 0.0, 0) == expected


@pytest.mark.parametrize("value", [0, 1, -1, 2**30 - 1, -(2**30 - 1), 2**30, -(2**30), 2**53 + 1, -(10**30)])
def test_int_results_are_their_float_value_across_digit_boundaries(value):
    result = core.nth_derivative(lambda t: value, 0.0, 0)
    assert result == float(value) and math.copysign(1.0, result) == 1.0 - 2.0 * (value < 0)


@pytest.mark.parametrize("value", ["1.0", None, 1j, 10**400], ids=["str", "None", "complex", "huge-int"])
def test_unconvertible_result_raises_runtime_error_with_its_type(value):
    with pytest.raises(RuntimeError, match=r"^Unable to cast Python instance of type " + repr(str(type(value)))[1:-1]):
        core.first_derivative(lambda t: value, 1.0)


class Raising:
    """A number whose __float__ raises ``errors[k]`` on its k-th call (None: answers 2.0)."""

    def __init__(self, *errors):
        self.errors = list(errors)
        self.calls = 0

    def __float__(self):
        self.calls += 1
        error = self.errors[self.calls - 1] if self.calls <= len(self.errors) else None
        if error is not None:
            raise error
        return 2.0


@pytest.mark.parametrize(
    "error, expected",
    [(KeyboardInterrupt(), KeyboardInterrupt), (SystemExit(2), SystemExit), (ValueError("no"), RuntimeError)],
    ids=["KeyboardInterrupt", "SystemExit", "ValueError-is-a-cast-failure"],
)
def test_interrupt_in_a_result_float_used_to_become_the_cast_error_after_three_calls(error, expected):
    result = Raising(error, error, error)
    with pytest.raises(expected) as caught:
        core.first_derivative(lambda t: result, 1.0)
    assert result.calls == 1
    if expected is RuntimeError:
        assert str(caught.value).startswith("Unable to cast Python instance of type <class 'test_module.Raising'>")
    else:
        assert caught.value is error


ARGUMENT_USES = {
    "float": lambda number: core.first_derivative(abs, number),
    "coefficient": lambda number: core.taylor_eval_with_coeffs([1.0, number], 0.0, 1.0),
}


@pytest.mark.parametrize("use", ARGUMENT_USES.values(), ids=ARGUMENT_USES.keys())
def test_interrupt_in_an_argument_float_used_to_be_dropped_when_the_retry_answered(use):
    interrupt = KeyboardInterrupt()
    number = Raising(interrupt, None)
    with pytest.raises(KeyboardInterrupt) as caught:
        use(number)
    assert caught.value is interrupt and number.calls == 2


@pytest.mark.parametrize("use", ARGUMENT_USES.values(), ids=ARGUMENT_USES.keys())
@pytest.mark.parametrize(
    "errors", [(KeyboardInterrupt(), KeyboardInterrupt()), (ValueError(), ValueError())], ids=["interrupt", "error"]
)
def test_argument_that_raises_on_both_attempts_is_refused(use, errors):
    with pytest.raises(TypeError, match="incompatible"):
        use(Raising(*errors))


@pytest.mark.parametrize("use", ARGUMENT_USES.values(), ids=ARGUMENT_USES.keys())
def test_interrupt_on_the_retry_alone_reaches_the_caller(use):
    interrupt = SystemExit(4)
    with pytest.raises(SystemExit) as caught:
        use(Raising(ValueError(), interrupt))
    assert caught.value is interrupt


def test_none_is_an_empty_function():
    with pytest.raises(RuntimeError):
        core.derivative(None, 1.0)
    with pytest.raises(ValueError, match="^Step size h must be positive$"):
        core.derivative(None, 1.0, h=0.0)


# One entry per family, each making its first evaluation at once.
FAMILIES = {
    "derivative": lambda f: core.derivative_richardson(f, 1.0),
    "integral": lambda f: core.quad(f, 0.0, 1.0),
    "romberg": lambda f: core.integrate(f, 0.0, 1.0, "romberg"),
    "limit": lambda f: core.limit(f, 0.0),
    "limit-at-infinity": lambda f: core.limit_inf(f),
    "series": lambda f: core.taylor_series(f, 0.0, 5),
}


@pytest.mark.parametrize("call", FAMILIES.values(), ids=FAMILIES.keys())
def test_callable_exception_reaches_caller_unchanged(call):
    cause = KeyError("inner")
    context = LookupError("handled")
    raised = ZeroDivisionError("boom")

    def failing(x):
        try:
            raise context
        except LookupError:
            raise raised from cause

    with pytest.raises(ZeroDivisionError) as caught:
        call(failing)
    assert caught.value is raised
    assert caught.value.__cause__ is cause
    assert caught.value.__context__ is context
    frames = [entry.name for entry in caught.traceback]
    assert "failing" in frames


@pytest.mark.parametrize("call", FAMILIES.values(), ids=FAMILIES.keys())
@pytest.mark.parametrize("exception", [SystemExit(3), KeyboardInterrupt(), GeneratorExit()], ids=operator.attrgetter("__class__.__name__"))
def test_base_exceptions_from_the_callable_propagate(call, exception):
    def failing(x):
        raise exception

    with pytest.raises(type(exception)) as caught:
        call(failing)
    assert caught.value is exception


def test_evaluation_stops_at_the_failing_call(record):
    def fail_on_third(x):
        if f.calls == 3:
            raise ArithmeticError
        return x

    f = record(fail_on_third)
    with pytest.raises(ArithmeticError):
        core.trapezoidal(f, 0.0, 1.0, 100)
    assert f.calls == 3


def test_arguments_kept_by_the_callable_keep_their_values():
    seen = []
    core.trapezoidal(lambda x: seen.append(x) or x, 0.0, 1.0, 4)
    assert seen == [0.0, 1.0, 0.25, 0.5, 0.75]


def test_callable_reference_released_after_the_call():
    import sys

    f = lambda x: x  # noqa: E731
    before = sys.getrefcount(f)
    core.simpson(f, 0.0, 1.0, 10)
    with pytest.raises(ValueError):
        core.simpson(f, 0.0, 1.0, 0)
    with pytest.raises(RuntimeError):
        core.simpson(lambda x: "x", 0.0, 1.0, 10)
    assert sys.getrefcount(f) == before


def test_callable_may_call_the_module():
    inner = lambda y: core.quad(lambda t: t * y, 0.0, 1.0)  # noqa: E731
    assert core.simpson(inner, 0.0, 2.0, 10) == pytest.approx(1.0)


@pytest.mark.parametrize(
    "use",
    [
        lambda: core.PowerSeries.__new__(core.PowerSeries)(1.0),
        lambda: core.PowerSeries.__new__(core.PowerSeries).coefficients,
        lambda: repr(core.PowerSeries.__new__(core.PowerSeries)),
        lambda: core.LimitResult.__new__(core.LimitResult).value,
        lambda: int(core.Direction.__new__(core.Direction)),
    ],
    ids=["series-call", "series-coefficients", "series-text", "limit-result-value", "direction-value"],
)
def test_instances_made_by_new_alone_used_to_crash_or_read_garbage(use):
    with pytest.raises(TypeError, match="made by __new__ without __init__$"):
        use()


def test_init_after_new_alone_makes_a_working_series():
    series = core.PowerSeries.__new__(core.PowerSeries)
    series.__init__([1.0, 2.0], 0.5)
    assert series(1.5) == 3.0


def test_results_are_new_floats():
    result = core.nth_derivative(lambda t: 2.5, 0.0, 0)
    assert type(result) is float and result == 2.5
    assert math.isnan(core.nth_derivative(lambda t: math.nan, 0.0, 0))
