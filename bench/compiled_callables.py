"""Cost of one evaluation of a compiled C function, against a plain C loop over it.

The C sine of the math library is handed to orvane as a ctypes function object,
which orvane calls through its pointer. The floor is a C loop, compiled here on
the fly, that sums the same function over the same points; scipy.integrate.quad
with a LowLevelCallable of the same function is shown beside it. Medians of
interleaved repeats, all measured in the same run.

    python bench/compiled_callables.py [--repeats 7]
"""

import argparse
import ctypes
import ctypes.util
import math
import pathlib
import statistics
import subprocess
import tempfile
import time

import orvane

N = 10**7

C_LOOP = """
double sum_over_grid(double (*f)(double), double a, double h, long n) {
    double s = 0.0;
    for (long i = 0; i <= n; ++i) s += f(a + i * h);
    return s;
}
"""


def compile_loop(directory):
    source = pathlib.Path(directory) / "loop.c"
    library = pathlib.Path(directory) / "loop.so"
    source.write_text(C_LOOP)
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", library, source], check=True)
    loop = ctypes.CDLL(str(library)).sum_over_grid
    loop.restype = ctypes.c_double
    loop.argtypes = (ctypes.c_void_p, ctypes.c_double, ctypes.c_double, ctypes.c_long)
    return loop


LONG_INTERVAL = (0.0, 1000.0)
ADAPTIVE_TOL = 1e-10


class CountingSine:
    """Counts the points an adaptive rule asks for, through the same C entry."""

    def __init__(self):
        self.calls = 0
        self.as_c_function = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)(self)

    def __call__(self, x):
        self.calls += 1
        return math.sin(x)


def seconds(run):
    start = time.perf_counter()
    run()
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeats", type=int, default=7)
    args = parser.parse_args()

    libm = ctypes.CDLL(ctypes.util.find_library("m"))
    sine = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)(("sin", libm))
    address = ctypes.cast(sine, ctypes.c_void_p).value

    with tempfile.TemporaryDirectory() as directory:
        loop = compile_loop(directory)
        runs = {
            "plain C loop": (lambda: loop(address, 0.0, 1.0 / N, N), N + 1),
            "orvane.trapezoidal": (lambda: orvane.trapezoidal(sine, 0.0, 1.0, N), N + 1),
            "orvane.gauss_legendre": (lambda: orvane.gauss_legendre(sine, 0.0, 1.0, N // 5), N),
        }
        # The adaptive rules on a long interval, so that both spend thousands
        # of evaluations per call and the per-call overhead fades.
        counter = CountingSine()
        orvane.quad(counter.as_c_function, *LONG_INTERVAL, ADAPTIVE_TOL)
        runs["orvane.quad"] = (lambda: orvane.quad(sine, *LONG_INTERVAL, ADAPTIVE_TOL), counter.calls)
        try:
            import scipy
            from scipy import integrate

            compiled = scipy.LowLevelCallable(sine)
            options = dict(epsabs=ADAPTIVE_TOL, epsrel=0.0, limit=100_000)
            evaluations = integrate.quad(compiled, *LONG_INTERVAL, full_output=1, **options)[2]["neval"]
            runs["scipy.integrate.quad (LowLevelCallable)"] = (
                lambda: integrate.quad(compiled, *LONG_INTERVAL, **options),
                evaluations,
            )
        except ImportError:
            pass
        times = {name: [] for name in runs}
        for _ in range(args.repeats):
            for name, (run, count) in runs.items():
                times[name].append(seconds(run) / count)

    floor = statistics.median(times["plain C loop"])
    print(f"{'per evaluation of the C sine':<42}{'ns/eval':>9}{'ratio':>8}")
    for name, samples in times.items():
        cost = statistics.median(samples)
        print(f"{name:<42}{cost * 1e9:>9.2f}{cost / floor:>8.2f}")
    print(f"(adaptive rules: sin over {LONG_INTERVAL} to an absolute {ADAPTIVE_TOL:g}; evaluations per call:",
          ", ".join(f"{name.split()[0]} {count}" for name, (_, count) in runs.items() if "quad" in name) + ")")


if __name__ == "__main__":
    main()
