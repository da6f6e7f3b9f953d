"""Callables that call the module again, and threads that call it at the same time."""

import math
import subprocess
import sys
import threading
import time

import pytest

import _orvane_core as core

# One evaluation each, so that sixty levels cost sixty evaluations.
ONE_EVALUATION = [
    lambda f, x: core.nth_derivative(f, x, 0),
    lambda f, x: core.taylor(f, x, 1)[0],
    lambda f, x: core.derivative(f, x, 0),
    lambda f, x: core.taylor_eval(f, x, x, 1),
    lambda f, x: core.taylor_series(f, x, 1)(x),
]


def test_callables_may_call_the_module_sixty_deep(record):
    innermost = record(lambda t: 2.0 * t)

    def nest(depth):
        if depth == 0:
            return innermost
        inner, step = nest(depth - 1), ONE_EVALUATION[depth % len(ONE_EVALUATION)]
        return lambda t: step(inner, t) + 1.0

    assert nest(60)(0.25) == 60.5
    assert innermost.points == [0.25]


def test_limit_of_a_function_defined_by_quad():
    mean_of_cosine = lambda x: core.quad(math.cos, 0.0, x, 1e-12) / x  # noqa: E731
    result = core.limit(mean_of_cosine, 0.0)
    assert result.exists and result.is_finite
    assert result.value == pytest.approx(1.0, abs=1e-9)
    assert core.limit_value(mean_of_cosine, 0.0) == result.value


# Each level's callable returns sqrt along quad's first descent, which the tiny tolerance
# carries down, starts the next level at the given depth, and returns NaN afterwards so that
# the intervals still pending are accepted at once.
NESTED_QUADS = """
import math
import _orvane_core as core

DESCENT = 5 * ({depth} + 1)
LEVELS = {levels}
reached = [0]

def level(k):
    calls = 0
    def f(x):
        nonlocal calls
        calls += 1
        if calls == DESCENT and k < LEVELS:
            reached[0] = max(reached[0], k + 1)
            core.quad(level(k + 1), 0.0, 1.0, 1e-300, 10**9)
        return math.sqrt(x) if calls <= DESCENT else math.nan
    return f

core.quad(level(0), 0.0, 1.0, 1e-300, 10**9)
print(reached[0])
"""


@pytest.mark.parametrize(
    "depth, levels",
    [(2149, 50), (19, 490)],
    ids=["fifty-deep-at-the-depth-cap", "as-deep-as-the-recursion-limit-allows"],
)
@pytest.mark.slow  # a child process with a small stack
def test_nested_quads_do_not_overflow_the_stack(depth, levels):
    # In a child: the fault this guards against ended the process.
    script = NESTED_QUADS.format(depth=depth, levels=levels)
    child = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=600)
    assert (child.returncode, child.stdout) == (0, f"{levels}\n"), child.stderr


class Sleepy:
    """Gives up the interpreter lock in the middle of every evaluation, and logs which thread
    evaluated, so that a test can see the threads take turns."""

    log = []

    def __init__(self, function):
        self.function = function

    def __call__(self, x):
        Sleepy.log.append(threading.get_ident())
        time.sleep(0)
        return self.function(x)


def sinc(t):
    return math.sin(t) / t


THREADED = {
    "quad": lambda: core.quad(Sleepy(math.exp), 0.0, 1.0, 1e-10),
    "simpson": lambda: core.simpson(Sleepy(math.sin), 0.0, 3.0, 600),
    "romberg": lambda: core.romberg(Sleepy(math.cos), 0.0, 1.0),
    "gauss_legendre-builtin": lambda: core.gauss_legendre(math.sin, 0.0, 1.0, 4000),
    "limit": lambda: core.limit(Sleepy(sinc), 0.0),
    "limit_inf": lambda: core.limit_inf(Sleepy(math.atan), "-"),
    "taylor": lambda: core.taylor(Sleepy(math.exp), 0.5, 9),
    "nested": lambda: core.simpson(Sleepy(lambda y: core.quad(Sleepy(lambda t: t * y), 0.0, 1.0)), 0.0, 2.0, 10),
}


def comparable(result):
    """Floats by their bits, so that serial and threaded results compare exactly (NaN too)."""
    if isinstance(result, core.LimitResult):
        return (result.value.hex(), result.exists, result.is_finite, result.confidence.hex())
    if isinstance(result, list):
        return [v.hex() for v in result]
    return result.hex()


def test_eight_threads_at_once_give_the_serial_results():
    serial = {name: comparable(call()) for name, call in THREADED.items()}
    Sleepy.log.clear()
    start = threading.Barrier(len(THREADED))
    threaded = {}

    def run(name):
        start.wait()
        threaded[name] = [comparable(THREADED[name]()) for _ in range(3)]

    threads = [threading.Thread(target=run, args=(name,)) for name in THREADED]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert threaded == {name: [result] * 3 for name, result in serial.items()}
    switches = sum(1 for a, b in zip(Sleepy.log, Sleepy.log[1:]) if a != b)
    assert switches > 100
