"""derivative, derivative_richardson and nth_derivative against SciPy, numdifftools and mpmath.

Each library gets the function in the form it works on: orvane a function of a
float (``math.sin``), SciPy and numdifftools a NumPy function of arrays
(``numpy.sin``), mpmath its own (``mpmath.sin``) at its default 15 digits; the
rational functions are one Python expression that all of them share. Every
call is one-shot, as a user would write it: ``numdifftools.Derivative(f)(x)``
includes building the object (about 2% of its time). orvane's steps are fixed
(1e-6 for derivative, 1e-4 for Richardson, 1e-3 for nth_derivative, widened
with the order) where the peers choose theirs adaptively, so the error columns
matter as much as the times. SciPy has no derivative of order above one for a
function of one variable; its order two is the Hessian of a function of one
coordinate.
"""

import math

import mpmath
import numdifftools
import numpy
from scipy import differentiate

import orvane
from measure import Contender, time_interleaved
from report import row_from_timings

GROUP = "derivatives"


def reciprocal_square(x):
    return 1 / (1 + x * x)


def reciprocal(x):
    return 1 / (1 + x)


def first_order_ours(x, f):
    return [
        Contender("derivative", "derivative(f, x)",
                  {"f": f, "x": x, "derivative": orvane.derivative}),
        Contender("derivative_richardson", "derivative_richardson(f, x)",
                  {"f": f, "x": x, "derivative_richardson": orvane.derivative_richardson}),
    ]


def first_order_peers(x, numpy_f, mpmath_f):
    return [
        Contender("scipy.differentiate.derivative", "derivative(f, x).df",
                  {"f": numpy_f, "x": x, "derivative": differentiate.derivative}),
        Contender("numdifftools.Derivative", "Derivative(f)(x)",
                  {"f": numpy_f, "x": x, "Derivative": numdifftools.Derivative}),
        Contender("mpmath.diff", "diff(f, x)", {"f": mpmath_f, "x": x, "diff": mpmath.diff}),
    ]


def nth_order_ours(n, x, f):
    return [Contender(f"nth_derivative, n={n}", f"nth_derivative(f, x, {n})",
                      {"f": f, "x": x, "nth_derivative": orvane.nth_derivative})]


def nth_order_peers(n, x, numpy_f, mpmath_f):
    peers = [
        Contender("numdifftools.Derivative", f"Derivative(f, n={n})(x)",
                  {"f": numpy_f, "x": x, "Derivative": numdifftools.Derivative}),
        Contender("mpmath.diff", f"diff(f, x, {n})", {"f": mpmath_f, "x": x, "diff": mpmath.diff}),
    ]
    if n == 2:
        # The Hessian of f as a function of a vector of one coordinate.
        peers.insert(0, Contender("scipy.differentiate.hessian",
                                  "hessian(lambda v: f(v[0]), [x]).ddf[0, 0]",
                                  {"f": numpy_f, "x": x, "hessian": differentiate.hessian}))
    return peers


def tasks():
    """task: (exact value, our contenders, peer contenders)"""
    return {
        "f'(1), f = sin": (
            math.cos(1.0), first_order_ours(1.0, math.sin),
            first_order_peers(1.0, numpy.sin, mpmath.sin)),
        "f'(0.5), f = 1/(1 + x^2)": (
            -0.64, first_order_ours(0.5, reciprocal_square),
            first_order_peers(0.5, reciprocal_square, reciprocal_square)),
        "f''(0.5), f = exp": (
            math.exp(0.5), nth_order_ours(2, 0.5, math.exp),
            nth_order_peers(2, 0.5, numpy.exp, mpmath.exp)),
        "f'''(0.5), f = 1/(1 + x)": (
            -6.0 / 1.5**4, nth_order_ours(3, 0.5, reciprocal),
            nth_order_peers(3, 0.5, reciprocal, reciprocal)),
    }


def rows(settings):
    found = []
    for task, (exact, ours, peers) in tasks().items():
        timings = time_interleaved(ours + peers, settings)
        for timed_ours in timings[: len(ours)]:
            for timed_peer in timings[len(ours):]:
                found.append(row_from_timings(GROUP, task, timed_ours, timed_peer, exact,
                                              target=1.0))
    return found
