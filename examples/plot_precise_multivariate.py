"""Correct digits of every entry of a gradient, a Jacobian and a Hessian: orvane.precise against
numdifftools and scipy.differentiate.

The thirteen fixed-size test functions of Moré, Garbow and Hillstrom (1981) at their standard
starting points, from bench/precise_multivariate_problems.py, exact derivatives from mpmath. An
entry's digits are -log10 of its error relative to the largest exact entry of its problem (17 for
an exact entry); each curve sorts the entries of all problems from best to worst, so a curve that
stays high longer is better. Without numdifftools its curve is left out.

    python examples/plot_precise_multivariate.py [output.png]
"""

import argparse
import math
import sys
import warnings
from collections.abc import Callable
from pathlib import Path
from typing import Any

import numpy as np
import numpy.typing as npt
from matplotlib.figure import Figure
from scipy import differentiate  # type: ignore[import-untyped]

from figures import DOCS, save
from orvane import precise

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "bench"))
import precise_multivariate_problems as problems  # type: ignore[import-not-found]  # noqa: E402

try:
    import numdifftools  # type: ignore[import-not-found, import-untyped, unused-ignore]
except ImportError:
    numdifftools = None

ROUTINES = ("gradient", "jacobian", "hessian")
CAP = 17.0

Call = Callable[[str, Callable[..., Any], list[float]], npt.ArrayLike]


def ours(routine: str, f: Callable[..., Any], x: list[float]) -> npt.ArrayLike:
    result: precise.ArrayEstimate = getattr(precise, routine)(f, x)
    return result.value


def scipy_call(routine: str, f: Callable[..., Any], x: list[float]) -> npt.ArrayLike:
    if routine == "hessian":
        return differentiate.hessian(f, np.asarray(x)).ddf  # type: ignore[no-any-return]
    return differentiate.jacobian(f, np.asarray(x)).df  # type: ignore[no-any-return]


def numdifftools_call(routine: str, f: Callable[..., Any], x: list[float]) -> npt.ArrayLike:
    kind = {"gradient": numdifftools.Gradient, "jacobian": numdifftools.Jacobian, "hessian": numdifftools.Hessian}
    return kind[routine](f)(np.asarray(x))  # type: ignore[no-any-return]


# label: (call, module of f, style)
CONTENDERS: dict[str, tuple[Call, str, str]] = {
    "orvane.precise": (ours, "math", "k-"),
    "numdifftools": (numdifftools_call, "numpy", "C1--"),
    "scipy.differentiate": (scipy_call, "numpy", "C0-."),
}


def entry_digits(value: npt.ArrayLike, truth: npt.NDArray[np.float64]) -> list[float]:
    error = np.abs(np.asarray(value, dtype=float).reshape(truth.shape) - truth) / np.max(np.abs(truth))
    return [CAP if e == 0 else 0.0 if not math.isfinite(e) else min(CAP, max(0.0, -math.log10(e)))
            for e in error.ravel()]


def function(routine: str, build: Any, n: int, module: str) -> Callable[..., Any]:
    f = problems.residuals(build, n, module) if routine == "jacobian" else problems.objective(build, n, module)
    if module == "math":
        return f  # type: ignore[no-any-return]
    return lambda x: np.asarray(f(x), dtype=float)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0] if __doc__ else None)
    parser.add_argument("output", nargs="?", type=Path, default=DOCS / "precise_multivariate.png")
    output: Path = parser.parse_args().output

    contenders = {k: v for k, v in CONTENDERS.items() if numdifftools is not None or k != "numdifftools"}
    figure = Figure(figsize=(11, 3.6), layout="constrained")
    for ax, routine in zip(figure.subplots(1, 3, sharey=True), ROUTINES):
        found: dict[str, list[float]] = {label: [] for label in contenders}
        for _, _, n, x, build in problems.FIXED:
            truth = problems.exact(build, n, x, routine)
            for label, (call, module, _) in contenders.items():
                with warnings.catch_warnings(), np.errstate(all="ignore"):
                    warnings.simplefilter("ignore")
                    found[label] += entry_digits(call(routine, function(routine, build, n, module), x), truth)
        for label, (_, _, style) in contenders.items():
            digits = sorted(found[label], reverse=True)
            ax.plot(np.linspace(0, 100, len(digits)), digits, style, label=label, linewidth=1.5)
        ax.set_title(f"{routine}: {len(found['orvane.precise'])} entries of 13 problems", fontsize=10)
        ax.set_xlabel("entries, best first (%)")
        ax.set_ylim(0, CAP + 0.5)
        ax.grid(True, linewidth=0.4, alpha=0.5)
    figure.axes[0].set_ylabel("correct digits (relative to the largest entry)")
    figure.axes[0].legend(fontsize=8, loc="lower left", frameon=False)
    save(figure, output)


if __name__ == "__main__":
    main()
