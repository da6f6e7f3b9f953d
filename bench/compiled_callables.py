"""A compiled C function, called through its pointer, against a plain C loop over it.

The math library's sine is handed to orvane as a ctypes function object, which
orvane calls through its pointer without entering the interpreter. The floor is
a C loop, compiled on the fly with the system's C compiler, that sums the same
function over the same grid; each rule's cost per evaluation is divided by the
loop's. ``quad`` is set beside ``scipy.integrate.quad`` with a LowLevelCallable
of the same function, sine over [0, 1000] to an absolute 1e-10, per call: the
adaptive Simpson rule spends far more evaluations there than Gauss-Kronrod.
"""

import ctypes
import ctypes.util
import math
import pathlib
import subprocess
import tempfile

import orvane
from measure import Contender, paired_ratio, time_interleaved
from report import Row, Side, row_from_timings

GROUP = "compiled callables"
TARGET = 1.5

C_LOOP = """
double sum_over_grid(double (*f)(double), double a, double h, long n) {
    double s = 0.0;
    for (long i = 0; i <= n; ++i) s += f(a + i * h);
    return s;
}
"""

LONG_INTERVAL = (0.0, 1000.0)
ADAPTIVE_TOL = 1e-10


def compile_loop(directory):
    source = pathlib.Path(directory) / "loop.c"
    library = pathlib.Path(directory) / "loop.so"
    source.write_text(C_LOOP)
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", library, source], check=True)
    loop = ctypes.CDLL(str(library)).sum_over_grid
    loop.restype = ctypes.c_double
    loop.argtypes = (ctypes.c_void_p, ctypes.c_double, ctypes.c_double, ctypes.c_long)
    return loop


def per_evaluation_row(task, label, stmt, evaluations, loop_names, names, exact, settings):
    floor = Contender("plain C loop", "loop(address, 0.0, h, n)", loop_names)
    ours = Contender(label, stmt, names)
    timed_floor, timed_ours = time_interleaved([floor, ours], settings)
    n = loop_names["n"]
    return Row(
        GROUP,
        task,
        Side(label, timed_ours.seconds / evaluations, abs(timed_ours.result - exact), f"{evaluations:,}"),
        Side("plain C loop", timed_floor.seconds / (n + 1), None, f"{n + 1:,}"),
        target=TARGET,
        measured_ratio=paired_ratio(timed_ours.samples, timed_floor.samples) * (n + 1) / evaluations,
    )


def rows(settings):
    libm = ctypes.CDLL(ctypes.util.find_library("m"))
    sine = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)(("sin", libm))
    n = settings.per_evaluation_n
    exact = 1.0 - math.cos(1.0)
    names = {**{entry: getattr(orvane, entry) for entry in orvane.__all__}, "f": sine}
    found = []
    with tempfile.TemporaryDirectory() as directory:
        loop_names = {"loop": compile_loop(directory), "address": ctypes.cast(sine, ctypes.c_void_p).value,
                      "h": 1.0 / n, "n": n, "f": sine}
        found.append(per_evaluation_row("C sine, trapezoidal", "trapezoidal",
                                        f"trapezoidal(f, 0.0, 1.0, {n})", n + 1,
                                        loop_names, names, exact, settings))
        found.append(per_evaluation_row("C sine, gauss_legendre", "gauss_legendre",
                                        f"gauss_legendre(f, 0.0, 1.0, {n // 5})", n - n % 5,
                                        loop_names, names, exact, settings))
    try:
        import scipy
        from scipy import integrate
    except ImportError:
        return found
    a, b = LONG_INTERVAL
    options = dict(epsabs=ADAPTIVE_TOL, epsrel=0.0, limit=100_000)
    ours = Contender("quad", f"quad(f, {a}, {b}, {ADAPTIVE_TOL})", names)
    theirs = Contender("scipy quad, LowLevelCallable", f"quad(compiled, {a}, {b}, **options)[0]",
                       {"quad": integrate.quad, "compiled": scipy.LowLevelCallable(sine),
                        "options": options, "f": math.sin})
    timed_ours, timed_theirs = time_interleaved([ours, theirs], settings)
    # The LowLevelCallable never passes through Python to be counted: SciPy reports its count.
    theirs_evaluations = integrate.quad(scipy.LowLevelCallable(sine), a, b, full_output=1, **options)[2]["neval"]
    row = row_from_timings(GROUP, "C sine on [0, 1000], per call", timed_ours, timed_theirs,
                           1.0 - math.cos(b),
                           note="adaptive Simpson needs far more evaluations than Gauss-Kronrod")
    row.baseline.evaluations = f"{theirs_evaluations:,}"
    found.append(row)
    return found
