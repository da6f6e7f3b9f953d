"""A short tour
============

Each result printed beside the exact value it approximates."""

import math

import orvane
from orvane import precise


def show(label: str, computed: float, exact: float) -> None:
    error = abs(computed - exact) if math.isfinite(exact) else float("nan")
    print(f"  {label:<44} {computed:>22.16g}   exact {exact:<22.16g} error {error:.1e}")


def main() -> None:
    print(f"orvane {orvane.__version__}\n")

    print("Derivatives of sin at x = 1")
    show("derivative (central, h = 1e-6)", orvane.derivative(math.sin, 1.0), math.cos(1.0))
    show("forward_difference", orvane.forward_difference(math.sin, 1.0), math.cos(1.0))
    show("derivative_richardson", orvane.derivative_richardson(math.sin, 1.0), math.cos(1.0))
    show("second_derivative", orvane.second_derivative(math.sin, 1.0), -math.sin(1.0))
    show("nth_derivative, order 3", orvane.nth_derivative(math.sin, 1.0, 3), -math.cos(1.0))

    print("\nIntegrals of exp over [0, 1]")
    for method in ("trapezoidal", "simpson", "simpson38", "gauss", "romberg"):
        show(f"integrate(..., {method!r})", orvane.integrate(math.exp, 0.0, 1.0, method), math.e - 1)
    show("quad (adaptive Simpson)", orvane.quad(math.exp, 0.0, 1.0), math.e - 1)

    print("\nLimits")
    show("limit of sin(t)/t at 0", orvane.limit(lambda t: math.sin(t) / t, 0.0).value, 1.0)
    show("limit of (t^2 - 1)/(t - 1) at 1", orvane.limit_value(lambda t: (t * t - 1) / (t - 1), 1.0), 2.0)
    show("limit of (2x + 1)/(x + 3) at +infinity", orvane.limit_inf(lambda x: (2 * x + 1) / (x + 3)).value, 2.0)
    show("limit of atan at -infinity", orvane.limit_inf(math.atan, "negative").value, -math.pi / 2)
    print(f"  {orvane.limit(lambda t: abs(t) / t, 0.0)}  (abs(t)/t at 0: the sides disagree)")

    print("\nTaylor expansion of exp about 0")
    coefficients = orvane.taylor(math.exp, 0.0, 6)
    for k, c in enumerate(coefficients):
        show(f"coefficient c_{k}", c, 1 / math.factorial(k))
    show("taylor_eval at 0.5, 6 terms", orvane.taylor_eval(math.exp, 0.0, 0.5, 6), math.exp(0.5))
    bound = orvane.taylor_error(math.exp, 0.0, 0.5, 5)
    actual = abs(orvane.taylor_eval(math.exp, 0.0, 0.5, 6) - math.exp(0.5))
    print(f"  {'taylor_error bound at 0.5, 6 terms':<44} {bound:>22.16g}   actual error {actual:.1e}")
    show("radius_of_convergence of 1/(1 - x)", orvane.radius_of_convergence([1.0] * 10), 1.0)
    series = orvane.taylor_series(math.cos, 0.0, n=8)
    show(f"{series!r} at 0.3", series(0.3), math.cos(0.3))

    print("\nThe precise tier, where the fixed rules go wrong (each value with its error estimate)")
    estimate = precise.derivative(math.sin, 1.0, 4)
    show(f"derivative of sin, order 4 (+- {estimate.error:.0e})", estimate.value, math.sin(1.0))
    estimate = precise.integral(math.log, 0.0, 1.0)
    show(f"integral of log x over [0, 1] (+- {estimate.error:.0e})", estimate.value, -1.0)
    estimate = precise.integral(lambda x: math.exp(-x), 0.0, math.inf)
    show(f"integral of exp(-x) over [0, inf) (+- {estimate.error:.0e})", estimate.value, 1.0)
    print(f"  limit of 1/t^2 at 0: {precise.limit(lambda t: 1 / t**2, 0.0).value}")
    expansion = precise.taylor(math.exp, 0.0, 10)
    show("taylor of exp about 0, coefficient c_8", expansion.coefficients[8], 1 / math.factorial(8))


if __name__ == "__main__":
    main()
