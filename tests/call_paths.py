"""One call of every entry down each of its paths, for loops that watch references and memory.

The paths: ``ok`` (a result), ``raises`` (the callable raises), ``not_a_number`` (the callable
returns a str), ``refused`` (a ValueError from a count, step or tolerance, or the missing
limit of ``limit_value``) and ``wrong_type`` (a TypeError from argument conversion).
``tests/test_leaks.py`` runs them a thousand times each; ``tools/fuzz_long.py`` a hundred
thousand, with memory figures.
"""

from types import SimpleNamespace

import _orvane_core as core


def square(t):
    return t * t


def raising(t):
    raise ZeroDivisionError("from the callable")


def not_a_number(t):
    return "x"


def no_limit(t):
    return 1.0 if t > 0 else -1.0


# Built afresh, so that no other code holds them and their reference counts mean something.
def arguments():
    return SimpleNamespace(x=float("0.37"), h=float("1e-3"), n=int("4"), method="".join("simpson"),
                           direction="".join("both"), coefficients=[1.0, 0.5, 0.25])


WRONG_TYPES = SimpleNamespace(x="1", h="1", n="1", method=1, direction=1, coefficients="1")

# entry: (the call, the same call refused by a ValueError, or None)
CALLS = {
    "derivative": (lambda f, a: core.derivative(f, a.x, a.n, a.h), lambda f, a: core.derivative(f, a.x, -a.n, a.h)),
    "first_derivative": (lambda f, a: core.first_derivative(f, a.x, a.h), lambda f, a: core.first_derivative(f, a.x, -a.h)),
    "second_derivative": (lambda f, a: core.second_derivative(f, a.x, a.h), lambda f, a: core.second_derivative(f, a.x, -a.h)),
    "nth_derivative": (lambda f, a: core.nth_derivative(f, a.x, a.n, a.h), lambda f, a: core.nth_derivative(f, a.x, -a.n, a.h)),
    "forward_difference": (lambda f, a: core.forward_difference(f, a.x, a.h), lambda f, a: core.forward_difference(f, a.x, -a.h)),
    "backward_difference": (lambda f, a: core.backward_difference(f, a.x, a.h), lambda f, a: core.backward_difference(f, a.x, -a.h)),
    "derivative_richardson": (
        lambda f, a: core.derivative_richardson(f, a.x, a.h),
        lambda f, a: core.derivative_richardson(f, a.x, -a.h),
    ),
    "integrate": (lambda f, a: core.integrate(f, 0.0, a.x, a.method, a.n), lambda f, a: core.integrate(f, 0.0, a.x, a.method, -a.n)),
    "quad": (lambda f, a: core.quad(f, 0.0, a.x, a.h), lambda f, a: core.quad(f, 0.0, a.x, -a.h)),
    "trapezoidal": (lambda f, a: core.trapezoidal(f, 0.0, a.x, a.n), lambda f, a: core.trapezoidal(f, 0.0, a.x, -a.n)),
    "simpson": (lambda f, a: core.simpson(f, 0.0, a.x, a.n), lambda f, a: core.simpson(f, 0.0, a.x, -a.n)),
    "romberg": (lambda f, a: core.romberg(f, 0.0, a.x, a.n, a.h), lambda f, a: core.romberg(f, 0.0, a.x, -a.n, a.h)),
    "gauss_legendre": (lambda f, a: core.gauss_legendre(f, 0.0, a.x, a.n), lambda f, a: core.gauss_legendre(f, 0.0, a.x, -a.n)),
    "limit": (lambda f, a: core.limit(f, a.x, a.direction, a.h), None),
    "limit_inf": (lambda f, a: core.limit_inf(f, a.direction, a.h), None),
    "limit_value": (lambda f, a: core.limit_value(f, a.x, a.direction, a.h), lambda f, a: core.limit_value(f, 0.0, a.direction, a.h)),
    "taylor": (lambda f, a: core.taylor(f, a.x, a.n, a.h), lambda f, a: core.taylor(f, a.x, -a.n, a.h)),
    "maclaurin": (lambda f, a: core.maclaurin(f, a.n, a.h), lambda f, a: core.maclaurin(f, -a.n, a.h)),
    "taylor_eval": (lambda f, a: core.taylor_eval(f, a.x, 0.5, a.n, a.h), lambda f, a: core.taylor_eval(f, a.x, 0.5, -a.n, a.h)),
    "taylor_eval_with_coeffs": (lambda f, a: core.taylor_eval_with_coeffs(a.coefficients, a.x, 0.5), None),
    "taylor_error": (lambda f, a: core.taylor_error(f, a.x, 0.5, a.n, a.h), lambda f, a: core.taylor_error(f, a.x, 0.5, -a.n, a.h)),
    "radius_of_convergence": (lambda f, a: core.radius_of_convergence(a.coefficients), None),
    "taylor_series": (lambda f, a: core.taylor_series(f, a.x, a.n, a.h), lambda f, a: core.taylor_series(f, a.x, -a.n, a.h)),
    "PowerSeries": (lambda f, a: core.PowerSeries(a.coefficients, a.x)(a.h), None),
}

TAKES_A_FUNCTION = {entry for entry in CALLS if entry not in ("taylor_eval_with_coeffs", "radius_of_convergence", "PowerSeries")}


def paths(entry):
    """(path, callable, call(callable, arguments), the exception it raises or None)."""
    call, refused = CALLS[entry]
    yield "ok", square, call, None
    if entry in TAKES_A_FUNCTION:
        yield "raises", raising, call, ZeroDivisionError
        yield "not_a_number", not_a_number, call, RuntimeError
    if entry == "limit_value":
        yield "refused", no_limit, refused, RuntimeError
    elif refused is not None:
        yield "refused", square, refused, ValueError
    yield "wrong_type", square, lambda f, a: call(f, WRONG_TYPES), TypeError


def held(a):
    """The argument objects whose reference counts a loop watches (small ints are shared)."""
    return [a.x, a.h, a.method, a.direction, a.coefficients]
