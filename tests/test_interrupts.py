"""Ctrl-C stops a long computation even when the callable never enters the interpreter loop."""

import signal
import subprocess
import sys
import textwrap
import time

import pytest

import interrupt_child

pytestmark = pytest.mark.slow  # signals sent to child processes

CHILD = textwrap.dedent(
    """
    import collections
    import ctypes
    import ctypes.util
    import fractions
    import functools
    import math
    import time
    import _orvane_core as core
    from orvane.precise import cubature, integral

    # The C sine, called through its pointer: no Python at all between evaluations.
    c_sin = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)(("sin", ctypes.CDLL(ctypes.util.find_library("m"))))

    # x ** e by a thousand calls of the builtin pow: about 0.1 ms without a Python frame, so
    # that Romberg's 2**20 evaluations and quad's million outlast the wait before the signal.
    slow = functools.partial(functools.reduce, pow, [1.0001] * 1000)

    # A result whose conversion takes a millisecond, so that Ctrl-C lands inside its __float__.
    class Slow:
        def __float__(self):
            time.sleep(0.001)
            return 1.0

    # Coefficient lists that take long to read: Python's __float__ for each item, or no Python
    # at all (a deque is read item by item from its nearer end, minutes in all).
    thirds = [fractions.Fraction(1, 3)] * 10_000_000
    halves = collections.deque([0.5] * 6_000_000)

    print("ready", flush=True)
    try:
        {call}
    except KeyboardInterrupt:
        print("interrupted")
    print(core.trapezoidal(math.sin, 0.0, 1.0, 10))
    """
)


@pytest.mark.parametrize(
    "call",
    [
        "core.trapezoidal(math.sin, 0.0, 1.0, 2**31 - 1)",
        "core.trapezoidal(c_sin, 0.0, 1.0, 2**31 - 1)",
        "core.simpson(math.cos, 0.0, 1.0, 2**31 - 1)",
        "core.gauss_legendre(math.exp, 0.0, 1.0, 2**31 - 1)",
        "core.integrate(abs, 0.0, 1.0, 'simpson38', 2**31 - 1)",
        "core.romberg(slow, 1.0, 2.0, 30, 0.0)",
        "core.quad(slow, 1.0, 2.0, 1e-300, 60)",
        "core.taylor(math.atan, 0.0, 100_000)",
        # A million pieces: their first step alone is 42 million evaluations.
        "integral(math.sin, 0.0, 1e6, points=range(1, 1_000_000), max_evaluations=2**62)",
        # The builtin max of 8 coordinates, kinked along every diagonal: it never converges.
        "cubature(max, [0.0] * 8, [1.0] * 8, rtol=0.0, max_evaluations=2**62)",
        "core.romberg(lambda x: Slow(), 0.0, 1.0, 19, 0.0)",
        "core.taylor_eval_with_coeffs(thirds, 0.0, 0.5)",
        "core.radius_of_convergence(halves)",
    ],
)
def test_sigint_raises_keyboard_interrupt_and_module_stays_usable(call):
    # Sent from outside: a thread of the same interpreter could not run while the call holds the lock.
    child = subprocess.Popen(
        [sys.executable, "-c", CHILD.format(call=call)], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True
    )
    assert child.stdout.readline() == "ready\n"
    time.sleep(0.3)
    child.send_signal(signal.SIGINT)
    # The timeout only guards the suite; a working interrupt ends the child at once.
    out, err = child.communicate(timeout=120)
    assert child.returncode == 0, err
    lines = out.split()
    assert lines[0] == "interrupted"
    assert float(lines[1]) == pytest.approx(0.4596, abs=1e-3)


@pytest.fixture(scope="session")
def spinner(tmp_path_factory):
    return interrupt_child.build_spinner(tmp_path_factory.mktemp("spinner"))


def heard_after(kind, milliseconds, routine, spinner):
    """Seconds from SIGINT to the KeyboardInterrupt in a child running ``routine`` on f of ``kind``."""
    child = subprocess.Popen(
        [sys.executable, interrupt_child.__file__, kind, str(milliseconds), routine, str(spinner)],
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
    )
    assert child.stdout.readline() == "ready\n"
    time.sleep(0.3)
    sent = time.monotonic()
    child.send_signal(signal.SIGINT)
    out, err = child.communicate(timeout=120)
    assert child.returncode == 0, err
    return float(out) - sent


@pytest.mark.parametrize("milliseconds", [0, 10])
@pytest.mark.parametrize(
    ("kind", "routine"),
    [
        ("python", "precise"),
        ("python", "fixed"),
        ("vectorized", "precise"),
        ("compiled", "precise"),
        ("compiled", "fixed"),
        ("cfunctype", "precise"),
        ("cfunctype", "fixed"),
        ("python", "hessian"),
        ("vectorized", "jacobian"),
        ("compiled", "gradient"),
        ("cfunctype", "gradient"),
        ("compiled", "cubature"),
    ],
)
def test_ctrl_c_used_to_wait_thousands_of_slow_evaluations(kind, routine, milliseconds, spinner):
    # A compiled f of 10 ms used to be heard after 4096 calls, a ctypes callback never (of
    # several variables: 64 calls of a Python f, and the callback's return was left unset). The
    # bound is generous for a loaded machine; bench/interrupt_latency.py measures the latency.
    assert heard_after(kind, milliseconds, routine, spinner) < 1.0
