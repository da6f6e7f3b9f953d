"""quad against scipy.integrate.quad on the same integrands and tolerance.

Both get the same Python function and an absolute tolerance of 1e-10
(``epsabs=1e-10, epsrel=0`` for SciPy, its other options at their defaults).
orvane's quad is adaptive Simpson with five fresh evaluations per interval;
SciPy's is 21-point Gauss-Kronrod with extrapolation, which reaches the same
tolerance on a smooth integrand with far fewer evaluations: the note says how
many times SciPy's count orvane spends wherever it spends more, and what one
evaluation costs there against one of SciPy's. A result further from the exact
value than the tolerance misses the target whatever its time. orvane
evaluates the end points, so the integrands singular there are given a finite
value at the end point, as a user of orvane must give them.
"""

import math
import warnings

from scipy import integrate

import orvane
from measure import Contender, time_interleaved
from report import row_from_timings

GROUP = "quad vs SciPy"
TOL = 1e-10


def log_or_zero(x):
    return math.log(x) if x > 0.0 else 0.0


def inverse_sqrt_or_zero(x):
    return 1.0 / math.sqrt(x) if x > 0.0 else 0.0


# kind, description: (f, a, b, exact)
INTEGRANDS = {
    ("smooth", "exp(x) on [0, 1]"): (math.exp, 0.0, 1.0, math.e - 1.0),
    ("smooth", "1/(1 + x^2) on [0, 1]"): (lambda x: 1.0 / (1.0 + x * x), 0.0, 1.0, math.pi / 4),
    ("smooth", "1/(1 + 25 x^2) on [-1, 1]"): (
        lambda x: 1.0 / (1.0 + 25.0 * x * x), -1.0, 1.0, 0.4 * math.atan(5.0)),
    ("peaked", "1/(1e-4 + (x - 0.5)^2) on [0, 1]"): (
        lambda x: 1.0 / (1e-4 + (x - 0.5) ** 2), 0.0, 1.0, 200.0 * math.atan(50.0)),
    ("peaked", "exp(-((x - 0.3)/0.05)^2) on [0, 1]"): (
        lambda x: math.exp(-(((x - 0.3) / 0.05) ** 2)), 0.0, 1.0,
        0.025 * math.sqrt(math.pi) * (math.erf(14.0) + math.erf(6.0))),
    ("endpoint", "sqrt(x) on [0, 1]"): (math.sqrt, 0.0, 1.0, 2.0 / 3.0),
    ("endpoint", "log(x) on [0, 1], 0 at 0"): (log_or_zero, 0.0, 1.0, -1.0),
    ("endpoint", "1/sqrt(x) on [0, 1], 0 at 0"): (inverse_sqrt_or_zero, 0.0, 1.0, 2.0),
    ("oscillatory", "cos(100 x) on [0, 1]"): (
        lambda x: math.cos(100.0 * x), 0.0, 1.0, math.sin(100.0) / 100.0),
    ("oscillatory", "x sin(20 x) on [0, 2 pi]"): (
        lambda x: x * math.sin(20.0 * x), 0.0, 2.0 * math.pi, -math.pi / 10.0),
}


def scipy_message(f, a, b):
    """SciPy's warning text when it reports that it missed the tolerance, else ''."""
    output = integrate.quad(f, a, b, epsabs=TOL, epsrel=0.0, full_output=1)
    return output[3].split("\n")[0].strip() if len(output) > 3 else ""


def rows(settings):
    found = []
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", integrate.IntegrationWarning)
        for (kind, description), (f, a, b, exact) in INTEGRANDS.items():
            names = {"f": f, "a": a, "b": b, "tol": TOL}
            ours = Contender("quad", "quad(f, a, b, tol)", {**names, "quad": orvane.quad})
            scipy_quad = Contender(
                "scipy.integrate.quad",
                "quad(f, a, b, epsabs=tol, epsrel=0.0)[0]",
                {**names, "quad": integrate.quad},
            )
            timed_ours, timed_scipy = time_interleaved([ours, scipy_quad], settings)
            notes = []
            spent = timed_ours.evaluations.calls / timed_scipy.evaluations.calls
            if spent > 1.0:
                per_evaluation = timed_ours.seconds / timed_scipy.seconds / spent
                notes.append(f"{spent:.1f}x SciPy's evaluations at {per_evaluation:.2f}x its "
                             "time per evaluation")
            message = scipy_message(f, a, b)
            if message:
                notes.append(f"SciPy: {message}")
            found.append(
                row_from_timings(GROUP, f"{kind}: {description}", timed_ours, timed_scipy,
                                 exact, target=1.0, tolerance=TOL, note="; ".join(notes))
            )
    return found
