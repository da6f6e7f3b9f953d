"""romberg against the same Romberg scheme written in plain Python.

The twin in bench/plain_python.py keeps two rows of the table as orvane does,
evaluates the same points in the same order and stops on the same test, so the
two spend the same evaluations and differ only in where the loop runs. Both
use romberg's defaults (at most 20 rows, tolerance 1e-10 between diagonal
entries); ``sqrt`` converges slowly and spends all 20 rows.
"""

import math

import orvane
import plain_python
from measure import Contender, time_interleaved
from report import row_from_timings

GROUP = "romberg"

# task: (f, a, b, exact)
INTEGRANDS = {
    "exp(x) on [0, 1]": (math.exp, 0.0, 1.0, math.e - 1.0),
    "sin(x) on [0, pi]": (math.sin, 0.0, math.pi, 2.0),
    "1/(1 + x^2) on [0, 1]": (lambda x: 1.0 / (1.0 + x * x), 0.0, 1.0, math.pi / 4),
    "sqrt(x) on [0, 1]": (math.sqrt, 0.0, 1.0, 2.0 / 3.0),
}


def rows(settings):
    found = []
    for task, (f, a, b, exact) in INTEGRANDS.items():
        names = {"f": f, "a": a, "b": b}
        ours = Contender("romberg", "romberg(f, a, b)", {**names, "romberg": orvane.romberg})
        plain = Contender("plain Python", "romberg(f, a, b)",
                          {**names, "romberg": plain_python.romberg})
        timed_ours, timed_plain = time_interleaved([ours, plain], settings)
        found.append(row_from_timings(GROUP, task, timed_ours, timed_plain, exact, target=1.0))
    return found
