"""taylor against mpmath.taylor and numdifftools' Taylor, for the same number of terms.

orvane takes coefficient k from a central difference of order k with a fixed
step (1e-3, widened with the order), n(n + 1)/2 evaluations in all; mpmath
differentiates in its own arithmetic at 15 digits, and numdifftools' Taylor
(``numdifftools.fornberg.Taylor``) fits a complex contour, so it needs a
function of complex arrays and returns more coefficients than asked, of which
the first n are compared. Errors are the largest over the n coefficients: the
fixed step loses digits with every order, which the default 10 terms show.
"""

import math

import mpmath
import numpy
from numdifftools.fornberg import Taylor

import orvane
from measure import Contender, time_interleaved
from report import row_from_timings

GROUP = "taylor"


def geometric(x):
    return 1 / (1 - x)


def sin_coefficients(a, n):
    derivatives = (math.sin(a), math.cos(a), -math.sin(a), -math.cos(a))
    return [derivatives[k % 4] / math.factorial(k) for k in range(n)]


# task: (centre, terms, orvane's f, numdifftools' f, mpmath's f, exact coefficients)
TASKS = {
    "exp at 0, 6 terms": (0.0, 6, math.exp, numpy.exp, mpmath.exp,
                          [1 / math.factorial(k) for k in range(6)]),
    "1/(1 - x) at 0, 6 terms": (0.0, 6, geometric, geometric, geometric, [1.0] * 6),
    "sin at 0.5, 10 terms (the default)": (0.5, 10, math.sin, numpy.sin, mpmath.sin,
                                           sin_coefficients(0.5, 10)),
}


def rows(settings):
    found = []
    for task, (a, n, f, numpy_f, mpmath_f, exact) in TASKS.items():
        names = {"a": a, "n": n}
        ours = Contender("taylor", "taylor(f, a, n)", {**names, "f": f, "taylor": orvane.taylor})
        peers = [
            Contender("mpmath.taylor", "taylor(f, a, n - 1)",
                      {**names, "f": mpmath_f, "taylor": mpmath.taylor}),
            Contender("numdifftools Taylor", "Taylor(f, n=n)(a)[:n]",
                      {**names, "f": numpy_f, "Taylor": Taylor}),
        ]
        timed_ours, *timed_peers = time_interleaved([ours] + peers, settings)
        for timed_peer in timed_peers:
            found.append(row_from_timings(GROUP, task, timed_ours, timed_peer, exact, target=1.0))
    return found
