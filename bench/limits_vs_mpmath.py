"""limit and limit_inf against mpmath.limit, at the same requested tolerance.

mpmath approaches a point from one side (``direction=1``, from above), so
orvane's limit is asked for the right-hand limit; its default two-sided limit
walks both sides and spends twice the evaluations. Each gets the function in
its own arithmetic (``math`` for orvane, ``mpmath`` at 15 digits for mpmath);
the rational functions are one Python expression that both share. The
tolerance is orvane's default (1e-10 at a point, 1e-8 at infinity), passed to
mpmath as ``tol``; a result further from the exact value than that misses the
target whatever its time. orvane samples in double precision, so a function
that cancels catastrophically at its last samples (``(1 + 1/x)^x`` at 1e20)
gives it a wrong value that mpmath's arbitrary precision avoids.
"""

import math

import mpmath

import orvane
from measure import Contender, time_interleaved
from report import row_from_timings

GROUP = "limits"
POINT_TOL = 1e-10
INFINITY_TOL = 1e-8


def rational_at_one(t):
    return (t * t - 1) / (t - 1)


def rational_at_infinity(x):
    return (2 * x + 1) / (x + 3)


# task: (point, orvane's function, mpmath's function, exact limit)
AT_A_POINT = {
    "sin(t)/t, t -> 0+": (0.0, lambda t: math.sin(t) / t, lambda t: mpmath.sin(t) / t, 1.0),
    "(1 - cos t)/t^2, t -> 0+": (
        0.0, lambda t: (1 - math.cos(t)) / t**2, lambda t: (1 - mpmath.cos(t)) / t**2, 0.5),
    "(e^t - 1)/t, t -> 0+": (
        0.0, lambda t: (math.exp(t) - 1) / t, lambda t: (mpmath.exp(t) - 1) / t, 1.0),
    "t log t, t -> 0+": (0.0, lambda t: t * math.log(t), lambda t: t * mpmath.log(t), 0.0),
    "(t^2 - 1)/(t - 1), t -> 1+": (1.0, rational_at_one, rational_at_one, 2.0),
}
AT_INFINITY = {
    "(2x + 1)/(x + 3), x -> inf": (rational_at_infinity, rational_at_infinity, 2.0),
    "x sin(1/x), x -> inf": (lambda x: x * math.sin(1 / x), lambda x: x * mpmath.sin(1 / x), 1.0),
    "(1 + 1/x)^x, x -> inf": (lambda x: (1 + 1 / x) ** x, lambda x: (1 + 1 / x) ** x, math.e),
    "x (sqrt(x^2 + 1) - x), x -> inf": (
        lambda x: x * (math.sqrt(x * x + 1) - x), lambda x: x * (mpmath.sqrt(x * x + 1) - x), 0.5),
}


def compare(task, ours, theirs, exact, tol, settings):
    timed_ours, timed_mpmath = time_interleaved([ours, theirs], settings)
    return row_from_timings(GROUP, task, timed_ours, timed_mpmath, exact, target=1.0,
                            tolerance=tol)


def rows(settings):
    found = []
    for task, (x, f, g, exact) in AT_A_POINT.items():
        ours = Contender("limit, right", "limit(f, x, 'right')",
                         {"f": f, "x": x, "limit": orvane.limit})
        theirs = Contender("mpmath.limit", "limit(f, x, tol=tol)",
                           {"f": g, "x": x, "tol": POINT_TOL, "limit": mpmath.limit})
        found.append(compare(task, ours, theirs, exact, POINT_TOL, settings))
    for task, (f, g, exact) in AT_INFINITY.items():
        ours = Contender("limit_inf", "limit_inf(f)", {"f": f, "limit_inf": orvane.limit_inf})
        theirs = Contender("mpmath.limit", "limit(f, inf, tol=tol)",
                           {"f": g, "inf": mpmath.inf, "tol": INFINITY_TOL,
                            "limit": mpmath.limit})
        found.append(compare(task, ours, theirs, exact, INFINITY_TOL, settings))
    return found
