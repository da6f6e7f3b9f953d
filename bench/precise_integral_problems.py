"""Published test integrals for the precise integrator, raw: singular integrands are not
guarded at their singular end, infinite ranges stay infinite.

Each problem is (source, name, f, a, b, exact), f a plain Python function of one float and
exact a thunk that computes the integral with mpmath at 40 digits (a closed form where the
paper gives one, else mpmath's quadrature split at the integrand's kinks and peaks).

Sources:
- Kahaner: D. K. Kahaner (1971), "Comparison of numerical quadrature formulas", in
  J. R. Rice (ed.), Mathematical Software, Academic Press: his 21 integrals.
- Gander-Gautschi: W. Gander and W. Gautschi (2000), "Adaptive quadrature - revisited",
  BIT 40: four of their test integrals not already in Kahaner's set.
- BJL: D. H. Bailey, K. Jeyabalan and X. S. Li (2005), "A comparison of three high-precision
  quadrature schemes", Experimental Mathematics 14: their integrals on finite and infinite
  ranges (14 of them; the oscillatory one that needs a special transformation is left out).
- Pitfalls: integrals that users of other integrators report as wrong or refused: raw
  end-point singularities, an integrand zero at the first nodes, a narrow peak in a wide range.
- Genz: A. Genz (1984), "Testing multidimensional integration routines", in Tools, Methods
  and Languages for Scientific and Engineering Computation: his six families in one dimension.
- Lyness-Kaganove: J. N. Lyness and J. J. Kaganove (1976), "Comments on the nature of
  automatic quadrature routines", ACM TOMS 2: their families with a point singularity or a
  peak at a parameter lambda inside the range.
"""

import math

import mpmath as mp

mp.mp.dps = 40
pi = math.pi


def sech(y):
    """1/cosh(y) without overflow for large |y|."""
    e = math.exp(-abs(y))
    return 2.0 * e / (1.0 + e * e)


def quad_mp(f, *ends):
    return lambda: mp.quad(f, list(ends), maxdegree=12)


def _kahaner():
    def k21(x):
        return sum(sech(20.0**i * (x - 2.0 * i / 10.0)) for i in (1, 2, 3))

    def k21_mp(x):
        return sum(mp.sech(mp.mpf(20) ** i * (x - mp.mpf(2 * i) / 10)) for i in (1, 2, 3))

    k21_breaks = [0] + [mp.mpf(2 * i) / 10 + d for i in (1, 2, 3) for d in (-mp.mpf(1) / 20**i, 0, mp.mpf(1) / 20**i)] + [1]
    return [
        ("exp(x) on [0, 1]", math.exp, 0.0, 1.0, lambda: mp.e - 1),
        ("step at 0.3 on [0, 1]", lambda x: 1.0 if x > 0.3 else 0.0, 0.0, 1.0, lambda: mp.mpf("0.7")),
        ("sqrt(x) on [0, 1]", math.sqrt, 0.0, 1.0, lambda: mp.mpf(2) / 3),
        ("23/25 cosh x - cos x on [-1, 1]", lambda x: 23.0 / 25.0 * math.cosh(x) - math.cos(x), -1.0, 1.0,
         lambda: mp.mpf(46) / 25 * mp.sinh(1) - 2 * mp.sin(1)),
        ("1/(x^4 + x^2 + 0.9) on [-1, 1]", lambda x: 1.0 / (x**4 + x**2 + 0.9), -1.0, 1.0,
         quad_mp(lambda x: 1 / (x**4 + x**2 + mp.mpf("0.9")), -1, 1)),
        ("x^1.5 on [0, 1]", lambda x: x**1.5, 0.0, 1.0, lambda: mp.mpf("0.4")),
        ("1/sqrt(x) on [0, 1]", lambda x: 1.0 / math.sqrt(x), 0.0, 1.0, lambda: mp.mpf(2)),
        ("1/(1 + x^4) on [0, 1]", lambda x: 1.0 / (1.0 + x**4), 0.0, 1.0, quad_mp(lambda x: 1 / (1 + x**4), 0, 1)),
        ("2/(2 + sin(10 pi x)) on [0, 1]", lambda x: 2.0 / (2.0 + math.sin(10.0 * pi * x)), 0.0, 1.0,
         lambda: 2 / mp.sqrt(3)),
        ("1/(1 + x) on [0, 1]", lambda x: 1.0 / (1.0 + x), 0.0, 1.0, lambda: mp.log(2)),
        ("1/(1 + e^x) on [0, 1]", lambda x: 1.0 / (1.0 + math.exp(x)), 0.0, 1.0, lambda: 1 + mp.log(2 / (1 + mp.e))),
        ("x/(e^x - 1) on [0, 1]", lambda x: x / math.expm1(x), 0.0, 1.0, quad_mp(lambda x: x / mp.expm1(x), 0, 1)),
        ("sin(100 pi x)/(pi x) on [0.1, 1]", lambda x: math.sin(100.0 * pi * x) / (pi * x), 0.1, 1.0,
         lambda: (mp.si(100 * mp.pi) - mp.si(10 * mp.pi)) / mp.pi),
        ("sqrt(50) exp(-50 pi x^2) on [0, 10]", lambda x: math.sqrt(50.0) * math.exp(-50.0 * pi * x * x), 0.0, 10.0,
         lambda: mp.erf(10 * mp.sqrt(50 * mp.pi)) / 2),
        ("25 exp(-25 x) on [0, 10]", lambda x: 25.0 * math.exp(-25.0 * x), 0.0, 10.0, lambda: 1 - mp.exp(-250)),
        ("50/(pi (2500 x^2 + 1)) on [0, 10]", lambda x: 50.0 / (pi * (2500.0 * x * x + 1.0)), 0.0, 10.0,
         lambda: mp.atan(500) / mp.pi),
        ("50 (sin(50 pi x)/(50 pi x))^2 on [0.01, 1]", lambda x: 50.0 * (math.sin(50.0 * pi * x) / (50.0 * pi * x)) ** 2,
         0.01, 1.0, quad_mp(lambda x: 50 * (mp.sin(50 * mp.pi * x) / (50 * mp.pi * x)) ** 2,
                            *[mp.mpf(k) / 100 for k in range(1, 101)])),
        ("cos(cos x + 3 sin x + 2 cos 2x + 3 sin 2x + 3 cos 3x) on [0, pi]",
         lambda x: math.cos(math.cos(x) + 3 * math.sin(x) + 2 * math.cos(2 * x) + 3 * math.sin(2 * x) + 3 * math.cos(3 * x)),
         0.0, pi, quad_mp(lambda x: mp.cos(mp.cos(x) + 3 * mp.sin(x) + 2 * mp.cos(2 * x) + 3 * mp.sin(2 * x) + 3 * mp.cos(3 * x)),
                          *[mp.pi * k / 8 for k in range(9)])),
        ("log(x) on [0, 1]", math.log, 0.0, 1.0, lambda: mp.mpf(-1)),
        ("1/(1.005 + x^2) on [-1, 1]", lambda x: 1.0 / (1.005 + x * x), -1.0, 1.0,
         lambda: 2 * mp.atan(1 / mp.sqrt(mp.mpf("1.005"))) / mp.sqrt(mp.mpf("1.005"))),
        ("sum of sech(20^i (x - 2i/10)), i = 1..3, on [0, 1]", k21, 0.0, 1.0, quad_mp(k21_mp, *k21_breaks)),
    ]


def _gander_gautschi():
    return [
        ("humps: 1/((x-0.3)^2+0.01) + 1/((x-0.9)^2+0.04) - 6 on [0, 1]",
         lambda x: 1.0 / ((x - 0.3) ** 2 + 0.01) + 1.0 / ((x - 0.9) ** 2 + 0.04) - 6.0, 0.0, 1.0,
         lambda: 10 * (mp.atan(7) + mp.atan(3)) + 5 * (mp.atan(mp.mpf("0.5")) + mp.atan(mp.mpf("4.5"))) - 6),
        ("1/(1 + 100 x^2) on [-1, 1]", lambda x: 1.0 / (1.0 + 100.0 * x * x), -1.0, 1.0, lambda: mp.atan(10) / 5),
        ("|x - 1/3| on [0, 1]", lambda x: abs(x - 1.0 / 3.0), 0.0, 1.0,
         lambda: (mp.mpf(1) / 3) ** 2 / 2 + (mp.mpf(2) / 3) ** 2 / 2 + 0 * mp.mpf(0)),
        ("sqrt(1 - x^2) on [-1, 1]", lambda x: math.sqrt(1.0 - x * x), -1.0, 1.0,
         lambda: mp.pi / 2),
    ]


def _bailey_jeyabalan_li():
    return [
        ("t log(1 + t) on [0, 1]", lambda t: t * math.log1p(t), 0.0, 1.0, lambda: mp.mpf(1) / 4),
        ("t^2 atan t on [0, 1]", lambda t: t * t * math.atan(t), 0.0, 1.0, lambda: (mp.pi - 2 + 2 * mp.log(2)) / 12),
        ("e^t cos t on [0, pi/2]", lambda t: math.exp(t) * math.cos(t), 0.0, pi / 2, lambda: (mp.exp(mp.pi / 2) - 1) / 2),
        ("atan(sqrt(2 + t^2))/((1 + t^2) sqrt(2 + t^2)) on [0, 1]",
         lambda t: math.atan(math.sqrt(2.0 + t * t)) / ((1.0 + t * t) * math.sqrt(2.0 + t * t)), 0.0, 1.0,
         lambda: 5 * mp.pi**2 / 96),
        ("sqrt(t) log t on [0, 1]", lambda t: math.sqrt(t) * math.log(t), 0.0, 1.0, lambda: mp.mpf(-4) / 9),
        ("sqrt(1 - t^2) on [0, 1]", lambda t: math.sqrt(1.0 - t * t), 0.0, 1.0, lambda: mp.pi / 4),
        ("sqrt(t)/sqrt(1 - t^2) on [0, 1]", lambda t: math.sqrt(t) / math.sqrt(1.0 - t * t), 0.0, 1.0,
         lambda: 2 * mp.sqrt(mp.pi) * mp.gamma(mp.mpf(3) / 4) / mp.gamma(mp.mpf(1) / 4)),
        ("log(t)^2 on [0, 1]", lambda t: math.log(t) ** 2, 0.0, 1.0, lambda: mp.mpf(2)),
        ("log(cos t) on [0, pi/2]", lambda t: math.log(math.cos(t)), 0.0, pi / 2, lambda: -mp.pi * mp.log(2) / 2),
        ("sqrt(tan t) on [0, pi/2]", lambda t: math.sqrt(math.tan(t)), 0.0, pi / 2, lambda: mp.pi * mp.sqrt(2) / 2),
        ("1/(1 + t^2) on [0, inf)", lambda t: 1.0 / (1.0 + t * t), 0.0, math.inf, lambda: mp.pi / 2),
        ("e^-t/sqrt(t) on [0, inf)", lambda t: math.exp(-t) / math.sqrt(t), 0.0, math.inf, lambda: mp.sqrt(mp.pi)),
        ("e^(-t^2/2) on [0, inf)", lambda t: math.exp(-t * t / 2.0), 0.0, math.inf, lambda: mp.sqrt(mp.pi / 2)),
        ("e^-t cos t on [0, inf)", lambda t: math.exp(-t) * math.cos(t), 0.0, math.inf, lambda: mp.mpf(1) / 2),
    ]


def _peers_pitfalls():
    def normal(x):
        return math.exp(-0.5 * x * x) / math.sqrt(2.0 * math.pi)

    return [
        ("log(1 - x)/x on [0, 1]", lambda x: math.log(1.0 - x) / x, 0.0, 1.0, lambda: -mp.pi**2 / 6),
        ("x^-0.9 on [0, 1]", lambda x: x**-0.9, 0.0, 1.0, lambda: mp.mpf(10)),
        ("sin(2x)^2 on [0, 2 pi], zero at the first nodes", lambda x: math.sin(2.0 * x) ** 2, 0.0, 2.0 * pi,
         lambda: mp.pi),
        ("normal density on [-1000, 0.5]", normal, -1000.0, 0.5, lambda: mp.ncdf(mp.mpf("0.5"))),
    ]


def _genz():
    # One member of each family on [0, 1], with Genz's parameters a (difficulty) and u (shift).
    u = 0.3
    return [
        ("oscillatory: cos(2 pi u + 20 x)", lambda x: math.cos(2 * pi * u + 20.0 * x), 0.0, 1.0,
         lambda: (mp.sin(2 * mp.pi * mp.mpf(u) + 20) - mp.sin(2 * mp.pi * mp.mpf(u))) / 20),
        ("product peak: 1/(50^-2 + (x - u)^2)", lambda x: 1.0 / (50.0**-2 + (x - u) ** 2), 0.0, 1.0,
         lambda: 50 * (mp.atan(50 * (1 - mp.mpf(u))) + mp.atan(50 * mp.mpf(u)))),
        ("corner peak: (1 + 10 x)^-2", lambda x: (1.0 + 10.0 * x) ** -2, 0.0, 1.0, lambda: mp.mpf(1) / 11),
        ("gaussian: exp(-50^2 (x - u)^2)", lambda x: math.exp(-(50.0**2) * (x - u) ** 2), 0.0, 1.0,
         lambda: mp.sqrt(mp.pi) / 100 * (mp.erf(50 * (1 - mp.mpf(u))) + mp.erf(50 * mp.mpf(u)))),
        ("continuous: exp(-20 |x - u|)", lambda x: math.exp(-20.0 * abs(x - u)), 0.0, 1.0,
         lambda: (2 - mp.exp(-20 * mp.mpf(u)) - mp.exp(-20 * (1 - mp.mpf(u)))) / 20),
        ("discontinuous: exp(5 x) for x < u, else 0", lambda x: math.exp(5.0 * x) if x < u else 0.0, 0.0, 1.0,
         lambda: (mp.exp(5 * mp.mpf(u)) - 1) / 5),
    ]


def _lyness_kaganove():
    problems = []
    for lam in (0.1, 0.437):
        for alpha in (-0.5, 0.5):
            problems.append((f"|x - {lam}|^{alpha} on [0, 1]", lambda x, lam=lam, alpha=alpha: abs(x - lam) ** alpha,
                             0.0, 1.0,
                             lambda lam=lam, alpha=alpha: ((mp.mpf(lam)) ** (alpha + 1) + (1 - mp.mpf(lam)) ** (alpha + 1)) / (alpha + 1)))
    for lam in (0.1, 0.437):
        for alpha in (2, 4):
            width = 10.0**-alpha
            problems.append((f"10^-{alpha}/((x - {lam})^2 + 10^-{2 * alpha}) on [0, 1]",
                             lambda x, lam=lam, w=width: w / ((x - lam) ** 2 + w * w), 0.0, 1.0,
                             lambda lam=lam, alpha=alpha: mp.atan((1 - mp.mpf(lam)) * mp.mpf(10) ** alpha)
                             + mp.atan(mp.mpf(lam) * mp.mpf(10) ** alpha)))
    return problems


SETS = {
    "Kahaner": _kahaner,
    "Gander-Gautschi": _gander_gautschi,
    "BJL": _bailey_jeyabalan_li,
    "Genz": _genz,
    "Lyness-Kaganove": _lyness_kaganove,
    "Pitfalls": _peers_pitfalls,
}


def hard_cases():
    """Integrands that test the error estimate rather than the cost, as (name, f, a, b, exact):
    jumps the walk must isolate (exact from the jump points), a peak of width 1e-3 on a
    background that the first samples straddle, and divergent integrals (exact is inf)."""
    return [
        ("floor(e^x) on [0, 3]", lambda x: float(math.floor(math.exp(x))), 0.0, 3.0,
         float(60 - mp.log(mp.factorial(20)))),
        ("floor(10 x)/10 on [0, 1]", lambda x: math.floor(10.0 * x) / 10.0, 0.0, 1.0, 0.45),
        ("x - floor(x) on [0.25, 10]", lambda x: x - math.floor(x), 0.25, 10.0, 4.96875),
        ("round(x) on [0.5, 16]", lambda x: float(round(x)), 0.5, 16.0, 128.0),
        ("x sign(x - 0.3) on [0, 1]", lambda x: math.copysign(x, x - 0.3), 0.0, 1.0, 0.41),
        ("1 + 10^-3/((x - 0.27)^2 + 10^-6) on [0, 1]", lambda x: 1.0 + 1e-3 / ((x - 0.27) ** 2 + 1e-6), 0.0, 1.0,
         float(1 + mp.atan(mp.mpf("0.73") * 1000) + mp.atan(mp.mpf("0.27") * 1000))),
        ("1/x on [0, 1] (diverges)", lambda x: 1.0 / x, 0.0, 1.0, math.inf),
        ("1/x^2 on [0, 1] (diverges)", lambda x: 1.0 / (x * x), 0.0, 1.0, math.inf),
        ("1/x on [1, inf) (diverges)", lambda x: 1.0 / x, 1.0, math.inf, math.inf),
    ]


def problems():
    """Every problem as (source, name, f, a, b, exact float)."""
    found = []
    for source, build in SETS.items():
        for name, f, a, b, exact in build():
            found.append((source, name, f, a, b, float(exact())))
    return found
