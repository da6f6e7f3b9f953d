"""Oscillatory integrals and principal values with closed forms, from the literature.

``kind`` says how the problem is posed: "cos"/"sin" with ``parameter`` omega (the integral of
f(x) cos(omega x) or sin), "cauchy" with ``parameter`` c (the principal value of the integral of
f(x) / (x - c)), or "period" with ``parameter`` the period of an f that oscillates itself. ``f`` is
written once as a function of a namespace ``m`` of elementary and Bessel functions, so that each
contender gets it in its own arithmetic. The exact values are the sources' closed forms,
evaluated with mpmath at 30 digits.
"""

import math
from dataclasses import dataclass
from typing import Any, Callable

import mpmath as mp

PB = "Piessens and Branders, Computation of oscillating integrals, J. Comput. Appl. Math. 1 (1975)"
QP = "Piessens, de Doncker-Kapenga, Ueberhuber and Kahaner, QUADPACK (1983), ch. 4 examples"
GR = "Gradshteyn and Ryzhik, Table of Integrals, Series, and Products (7th ed., 2007), 3.7 and 3.8"
SIDI = "Sidi, A user-friendly extrapolation method for oscillatory infinite integrals, Math. Comp. 51 (1988)"
LONGMAN = "Longman, On the numerical evaluation of Cauchy principal values of integrals, MTAC 12 (1958)"
AS = "Abramowitz and Stegun, Handbook of Mathematical Functions (1964), 5.2 and 11.4"


@dataclass(frozen=True)
class Problem:
    name: str
    source: str
    f: Callable[[Any], Callable[[Any], Any]]  # m -> (x -> f(x))
    a: float
    b: float
    kind: str
    parameter: float
    exact: float


def _exact(expression):
    with mp.workdps(30):
        return float(expression())


INF = math.inf


def _exp_cos(w):  # integral over [0, 1] of e^x cos(w x)
    return _exact(lambda: (mp.e * (mp.cos(w) + w * mp.sin(w)) - 1) / (1 + w * w))


def _x_sin(w):  # integral over [0, 1] of x sin(w x)
    return _exact(lambda: (mp.sin(w) - w * mp.cos(w)) / w**2)


def _cos_over_1px(w):  # integral over [0, 1] of cos(w x) / (1 + x)
    return _exact(lambda: mp.cos(w) * (mp.ci(2 * w) - mp.ci(w)) + mp.sin(w) * (mp.si(2 * w) - mp.si(w)))


def _log_cos(w):  # integral over [0, 1] of log(x) cos(w x)
    return _exact(lambda: -mp.si(w) / w)


def _log_sin(w):  # integral over [0, 1] of log(x) sin(w x)
    return _exact(lambda: (mp.ci(w) - mp.euler - mp.log(w)) / w)


PROBLEMS = [
    # Finite ranges with a Fourier weight.
    *[Problem(f"e^x cos({w:g} x) on [0, 1]", PB, lambda m: m.exp, 0.0, 1.0, "cos", w, _exp_cos(w)) for w in (10.0, 1e3, 1e5)],
    *[Problem(f"x sin({w:g} x) on [0, 1]", PB, lambda m: lambda x: x, 0.0, 1.0, "sin", w, _x_sin(w)) for w in (50.0, 1e4)],
    *[Problem(f"cos({w:g} x) / (1 + x) on [0, 1]", AS, lambda m: lambda x: 1 / (1 + x), 0.0, 1.0, "cos", w, _cos_over_1px(w)) for w in (20.0, 2e3)],
    Problem("e^-x sin(100 x) on [0, 2 pi]", GR, lambda m: lambda x: m.exp(-x), 0.0, 2 * math.pi, "sin", 100.0,
            _exact(lambda: 100 * (1 - mp.exp(-2 * mp.pi)) / (1 + 100**2))),
    # Finite ranges with a Fourier weight and f singular at an end: f must not be evaluated at 0.
    Problem("log(x) sin(10 pi x) on [0, 1]", QP, lambda m: m.log, 0.0, 1.0, "sin", 10 * math.pi, _log_sin(10 * mp.pi)),
    *[Problem(f"log(x) cos({w:g} x) on [0, 1]", AS, lambda m: m.log, 0.0, 1.0, "cos", w, _log_cos(w)) for w in (100.0, 1e4)],
    *[Problem(f"x^-1/2 cos({w:g} x) on [0, 1]", AS, lambda m: lambda x: 1 / m.sqrt(x), 0.0, 1.0, "cos", w,
              _exact(lambda w=w: mp.sqrt(2 * mp.pi / w) * mp.fresnelc(mp.sqrt(2 * w / mp.pi)))) for w in (20.0, 1e3)],
    Problem("x^-1/2 sin(300 x) on [0, 1]", AS, lambda m: lambda x: 1 / m.sqrt(x), 0.0, 1.0, "sin", 300.0,
            _exact(lambda: mp.sqrt(2 * mp.pi / 300) * mp.fresnels(mp.sqrt(600 / mp.pi)))),
    # Infinite ranges with a Fourier weight.
    *[Problem(f"cos({w:g} x) / (1 + x^2) on [0, inf)", GR, lambda m: lambda x: 1 / (1 + x * x), 0.0, INF, "cos", w,
              _exact(lambda w=w: mp.pi / 2 * mp.exp(-w))) for w in (1.0, 10.0)],
    Problem("x sin(x) / (1 + x^2) on [0, inf)", GR, lambda m: lambda x: x / (1 + x * x), 0.0, INF, "sin", 1.0,
            _exact(lambda: mp.pi / (2 * mp.e))),
    Problem("e^-x cos(5 x) on [0, inf)", GR, lambda m: lambda x: m.exp(-x), 0.0, INF, "cos", 5.0, 1.0 / 26.0),
    Problem("e^(-x^2) cos(5 x) on [0, inf)", GR, lambda m: lambda x: m.exp(-x * x), 0.0, INF, "cos", 5.0,
            _exact(lambda: mp.sqrt(mp.pi) / 2 * mp.exp(-mp.mpf(25) / 4))),
    Problem("sin(x) / x on [1, inf)", AS, lambda m: lambda x: 1 / x, 1.0, INF, "sin", 1.0, _exact(lambda: mp.pi / 2 - mp.si(1))),
    Problem("x^-1/2 cos(x) on [0, inf)", GR, lambda m: lambda x: 1 / m.sqrt(x), 0.0, INF, "cos", 1.0,
            _exact(lambda: mp.sqrt(mp.pi / 2))),
    Problem("cos(x) / x^2 on [1, inf)", AS, lambda m: lambda x: 1 / (x * x), 1.0, INF, "cos", 1.0,
            _exact(lambda: mp.cos(1) - (mp.pi / 2 - mp.si(1)))),
    # Cauchy principal values.
    Problem("PV 1 / (x (5 x^3 + 6)) on [-1, 5]", QP, lambda m: lambda x: 1 / (5 * x**3 + 6), -1.0, 5.0, "cauchy", 0.0,
            _exact(lambda: mp.log(mp.mpf(125) / 631) / 18)),
    Problem("PV e^x / x on [-1, 1]", LONGMAN, lambda m: m.exp, -1.0, 1.0, "cauchy", 0.0, _exact(lambda: mp.ei(1) - mp.ei(-1))),
    Problem("PV sin(x) / (x - 1) on [0, 2]", LONGMAN, lambda m: m.sin, 0.0, 2.0, "cauchy", 1.0, _exact(lambda: 2 * mp.cos(1) * mp.si(1))),
    Problem("PV 1 / (x - 0.3) on [0, 1]", LONGMAN, lambda m: lambda x: 1 + 0 * x, 0.0, 1.0, "cauchy", 0.3,
            _exact(lambda: mp.log(mp.mpf(7) / 3))),
    # Integrands that oscillate themselves on an infinite range.
    Problem("sin(x) / x on [0, inf)", SIDI, lambda m: lambda x: m.sin(x) / x, 0.0, INF, "period", 2 * math.pi, math.pi / 2),
    Problem("J0(x) on [0, inf)", SIDI, lambda m: m.j0, 0.0, INF, "period", 2 * math.pi, 1.0),
    Problem("J1(x) / x on [0, inf)", SIDI, lambda m: lambda x: m.j1(x) / x, 0.0, INF, "period", 2 * math.pi, 1.0),
    Problem("sin(x) / sqrt(x) on [0, inf)", GR, lambda m: lambda x: m.sin(x) / m.sqrt(x), 0.0, INF, "period", 2 * math.pi,
            _exact(lambda: mp.sqrt(mp.pi / 2))),
    Problem("cos(x) / (1 + x) on [0, inf)", AS, lambda m: lambda x: m.cos(x) / (1 + x), 0.0, INF, "period", 2 * math.pi,
            _exact(lambda: -mp.cos(1) * mp.ci(1) + mp.sin(1) * (mp.pi / 2 - mp.si(1)))),
    Problem("sin(x) / x^2 on [1, inf)", AS, lambda m: lambda x: m.sin(x) / (x * x), 1.0, INF, "period", 2 * math.pi,
            _exact(lambda: mp.sin(1) - mp.ci(1))),
    Problem("x sin(x) / (1 + x^2) on [0, inf)", GR, lambda m: lambda x: x * m.sin(x) / (1 + x * x), 0.0, INF, "period",
            2 * math.pi, _exact(lambda: mp.pi / (2 * mp.e))),
    Problem("e^(-x/10) cos(2 x) on [0, inf)", GR, lambda m: lambda x: m.exp(-x / 10) * m.cos(2 * x), 0.0, INF, "period",
            math.pi, 0.1 / (0.01 + 4.0)),
]
