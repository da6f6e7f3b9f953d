"""A process that runs one long call with one kind of slow f until Ctrl-C reaches it.

    python interrupt_child.py KIND MILLISECONDS ROUTINE [LIBRARY]

KIND is how f is given: ``python`` (builtins chained without a Python frame, so that only
orvane can notice the signal), ``vectorized`` (NumPy work on each step's array),
``compiled`` (a C function that spins, from LIBRARY, built by ``build_spinner``) or
``cfunctype`` (the Python kind wrapped in a ctypes callback). Each call of f takes about
MILLISECONDS (0: as fast as the kind allows). ROUTINE is ``precise`` (orvane.precise.integral),
``fixed`` (the trapezoidal rule of the fixed module) or ``loop`` (a Python for loop over f, the
interpreter's own latency).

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
"""


def build_spinner(directory: pathlib.Path) -> pathlib.Path:
    """The shared library of the ``compiled`` kind, built with the system's C compiler."""
    source = directory / "spin.c"
    library = directory / "libspin.so"
    source.write_text(SPINNER_SOURCE)
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", str(source), "-o", str(library), "-lm"], check=True)
    return library


DOUBLE_TO_DOUBLE = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)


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


def numpy_work(seconds: float):
    import numpy as np

    if seconds == 0:
        return np.abs
    size = 1 << 12
    while True:
        data = np.random.default_rng(0).random(size)
        start = time.perf_counter()
        np.sort(data)
        took = time.perf_counter() - start
        if took > seconds / 4:
            break
        size *= 4
    data = np.random.default_rng(0).random(max(1, int(size * seconds / took)))

    def f(x):
        np.sort(data)
        return np.abs(x)

    return f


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
    from orvane.precise import integral

    # A process started in the background by a shell ignores SIGINT from birth, and so would
    # this one.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    f = make_f(kind, float(milliseconds) / 1000, library)
    # Each call is long, and repeated, so that the signal always lands in one.
    if routine == "precise":
        pieces = list(range(1, 1000))

        def work():
            integral(f, 0.0, 1e3, points=pieces, max_evaluations=2**62, vectorized=kind == "vectorized")

    elif routine == "fixed":

        def work():
            core.trapezoidal(f, 0.0, 1.0, 2**31 - 1)

    else:
        x = np.linspace(0.0, 1.0, 21) if kind == "vectorized" else 0.5

        def work():
            for _ in range(10**6):
                f(x)

    print("ready", flush=True)
    try:
        while True:
            work()
    except KeyboardInterrupt:
        print(time.monotonic(), flush=True)


if __name__ == "__main__":
    main()
