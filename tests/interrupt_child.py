"""A process that runs one long call with one kind of slow f until Ctrl-C reaches it.

    python interrupt_child.py KIND MILLISECONDS ROUTINE [LIBRARY]

KIND is how f is given: ``python`` (builtins chained without a Python frame, so that only
orvane can notice the signal), ``vectorized`` (NumPy work on each step's array),
``compiled`` (a C function that spins, from LIBRARY, built by ``build_spinner``) or
``cfunctype`` (the Python kind wrapped in a ctypes callback). Each call of f takes about
MILLISECONDS (0: as fast as the kind allows). ROUTINE is ``precise`` (orvane.precise.integral),
``fixed`` (the trapezoidal rule of the fixed module), one of the routines of several variables
(``gradient``, ``jacobian``, ``hessian``, ``cubature``: f of a float64 array, the ``python`` kind
NumPy's einsum, still without a Python frame), or ``loop`` / ``points_loop`` (a Python for loop
over f of one / several variables, the interpreter's own latency).

The call is repeated until interrupted. The process prints "ready", then, once interrupted, the CLOCK_MONOTONIC time at which the
KeyboardInterrupt reached it, which the parent compares with the time it sent the signal.
"""

from __future__ import annotations

import ctypes
import functools
import math
import pathlib
import signal
import subprocess
import sys
import time
import warnings

SPINNER_SOURCE = """
#include <math.h>
#include <time.h>
long spin_ns = 0;
double spin(double x) {
    struct timespec t0, t;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    do {
        clock_gettime(CLOCK_MONOTONIC, &t);
    } while ((t.tv_sec - t0.tv_sec) * 1000000000L + (t.tv_nsec - t0.tv_nsec) < spin_ns);
    return fabs(x);
}
double spin_points(int n, const double *x) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += fabs(x[i]);
    }
    return spin(sum);
}
"""


def build_spinner(directory: pathlib.Path) -> pathlib.Path:
    """The shared library of the ``compiled`` kind, built with the system's C compiler."""
    source = directory / "spin.c"
    library = directory / "libspin.so"
    source.write_text(SPINNER_SOURCE)
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", str(source), "-o", str(library), "-lm"], check=True)
    return library


DOUBLE_TO_DOUBLE = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)
POINTS_TO_DOUBLE = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_int, ctypes.POINTER(ctypes.c_double))

# The routines of several variables, their points' dimension, and whether f has several values.
SEVERAL = {"gradient": (20, False), "jacobian": (20, True), "hessian": (20, False), "cubature": (8, False)}


def builtin_chain(seconds: float):
    """|x| after about ``seconds`` of math.hypot calls strung together by reduce: no frame of
    Python code runs, so the interpreter never looks for signals."""
    if seconds == 0:
        return math.fabs
    links = 1000
    while True:
        start = time.perf_counter()
        functools.reduce(math.hypot, [0.0] * links, 0.5)
        took = time.perf_counter() - start
        if took > seconds / 4:
            break
        links *= 4
    return functools.partial(functools.reduce, math.hypot, [0.0] * max(1, int(links * seconds / took)))


def calibrated_size(seconds: float, make, work) -> int:
    """The size n for which work(make(n)) takes about ``seconds``."""
    size = 1 << 12
    while True:
        made = make(size)
        start = time.perf_counter()
        work(made)
        took = time.perf_counter() - start
        if took > seconds / 4:
            return max(1, int(size * seconds / took))
        size *= 4


def numpy_work(seconds: float):
    import numpy as np

    if seconds == 0:
        return np.abs

    def data(size: int):
        return np.random.default_rng(0).random(size)

    sorted_once = data(calibrated_size(seconds, data, np.sort))

    def f(x):
        np.sort(sorted_once)
        return np.abs(x)

    return f


def einsum_work(seconds: float, dimension: int, values: int):
    """x's coordinates summed through a (rows, values, dimension) array by np.einsum: C code only."""
    import numpy as np

    def weights(rows: int):
        return np.ones((rows, values, dimension)) / rows

    formula = "kij,j->i" if values > 1 else "kij,j->"
    rows = 1 if seconds == 0 else calibrated_size(seconds, weights, lambda w: np.einsum(formula, w, np.ones(dimension)))
    return functools.partial(np.einsum, formula, weights(rows))


def make_points_f(kind: str, seconds: float, library: str | None, dimension: int, values: int):
    """f of a float64 array of shape (dimension,), or its columns when vectorized."""
    import numpy as np

    if kind == "python":
        return einsum_work(seconds, dimension, values)
    if kind == "vectorized":
        one = numpy_work(seconds)
        return lambda x: np.abs(one(x)[:values]) if values > 1 else one(x).sum(axis=0)
    if kind == "cfunctype":
        return POINTS_TO_DOUBLE(pointer_function(seconds))
    if kind == "compiled":
        dll = ctypes.CDLL(library)
        ctypes.c_long.in_dll(dll, "spin_ns").value = int(seconds * 1e9)
        return POINTS_TO_DOUBLE(("spin_points", dll))
    raise ValueError(kind)


def pointer_function(seconds: float):
    """The Python function of the ``cfunctype`` kind of several variables, of n and a pointer."""
    chain = builtin_chain(seconds)
    return lambda n, x: chain(sum(x[i] for i in range(n)))


def make_f(kind: str, seconds: float, library: str | None):
    if kind == "python":
        return builtin_chain(seconds)
    if kind == "vectorized":
        return numpy_work(seconds)
    if kind == "cfunctype":
        return DOUBLE_TO_DOUBLE(builtin_chain(seconds))
    if kind == "compiled":
        dll = ctypes.CDLL(library)
        ctypes.c_long.in_dll(dll, "spin_ns").value = int(seconds * 1e9)
        return DOUBLE_TO_DOUBLE(("spin", dll))
    raise ValueError(kind)


def main() -> None:
    kind, milliseconds, routine = sys.argv[1:4]
    library = sys.argv[4] if len(sys.argv) > 4 else None
    import numpy as np

    import _orvane_core as core
    from orvane import precise

    # A process started in the background by a shell ignores SIGINT from birth, and so would
    # this one.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    warnings.simplefilter("ignore")  # rtol=0 is never met: the calls only need to be long
    seconds = float(milliseconds) / 1000
    vectorized = kind == "vectorized"
    if routine in SEVERAL or routine == "points_loop":
        dimension, several_values = SEVERAL.get(routine, (20, False))
        f = make_points_f(kind, seconds, library, dimension, 2 if several_values else 1)
        x = np.full((dimension, 21) if vectorized and routine == "points_loop" else dimension, 0.5)
    else:
        f = make_f(kind, seconds, library)
        x = np.linspace(0.0, 1.0, 21) if vectorized else 0.5
    # Each call is long, and repeated, so that the signal always lands in one.
    if routine == "precise":
        pieces = list(range(1, 1000))

        def work():
            precise.integral(f, 0.0, 1e3, points=pieces, max_evaluations=2**62, vectorized=vectorized)

    elif routine == "fixed":

        def work():
            core.trapezoidal(f, 0.0, 1.0, 2**31 - 1)

    elif routine == "cubature":

        def work():
            precise.cubature(f, [0.0] * x.size, [1.0] * x.size, rtol=0.0, max_evaluations=2**62, vectorized=vectorized)

    elif routine in SEVERAL:
        differentiate = getattr(precise, routine)

        def work():
            differentiate(f, x, rtol=0.0, max_evaluations=2**62, vectorized=vectorized)

    else:
        # A ctypes function of several variables takes n and a pointer. Through ctypes, a
        # callback's KeyboardInterrupt would be printed and dropped: its Python function is the
        # interpreter's own latency.
        if kind == "cfunctype" and routine == "points_loop":
            f = pointer_function(seconds)
        takes_pointer = kind in ("cfunctype", "compiled") and routine == "points_loop"
        arguments = (x.size, x.ctypes.data_as(ctypes.POINTER(ctypes.c_double))) if takes_pointer else (x,)

        def work():
            for _ in range(10**6):
                f(*arguments)

    print("ready", flush=True)
    try:
        while True:
            work()
    except KeyboardInterrupt:
        print(time.monotonic(), flush=True)


if __name__ == "__main__":
    main()
