"""How soon Ctrl-C is heard, for every kind of f, against a plain Python loop over the same f.

    python bench/interrupt_latency.py [--repeats 5]

Each row runs tests/interrupt_child.py in a child process: calls, repeated (the precise
integral over a thousand pieces, the fixed trapezoidal rule with 2**31 - 1 panels, or a
routine of several variables at 20 variables, 8 for cubature) with f of one kind, each call
of f taking about the milliseconds shown; SIGINT is sent after 0.3 s and the child reports when the KeyboardInterrupt reached it. The baseline is the same f
called in a Python ``for`` loop, which the interpreter itself interrupts between two calls
(an f of the ``python`` kind is builtins only, so neither can stop it inside a call). Shown:
the median latency of the repeats and its ratio to the baseline's. The goal is 0.1 s.
"""

from __future__ import annotations

import argparse
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests"))
import interrupt_child  # noqa: E402

CASES = [
    ("python", "precise"),
    ("python", "fixed"),
    ("vectorized", "precise"),
    ("compiled", "precise"),
    ("compiled", "fixed"),
    ("cfunctype", "precise"),
    ("cfunctype", "fixed"),
    *(
        (kind, routine)
        for routine in ("gradient", "hessian", "cubature")
        for kind in ("python", "vectorized", "compiled", "cfunctype")
    ),
    ("python", "jacobian"),
    ("vectorized", "jacobian"),
]


def heard_after(kind: str, milliseconds: float, routine: str, library: Path) -> float:
    child = subprocess.Popen(
        [sys.executable, interrupt_child.__file__, kind, str(milliseconds), routine, str(library)],
        stdout=subprocess.PIPE,
        text=True,
    )
    assert child.stdout is not None and child.stdout.readline() == "ready\n"
    time.sleep(0.3)
    sent = time.monotonic()
    child.send_signal(signal.SIGINT)
    out, _ = child.communicate(timeout=300)
    return float(out) - sent


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--repeats", type=int, default=5)
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as directory:
        library = interrupt_child.build_spinner(Path(directory))
        print(f"{'f':<11} {'routine':<8} {'ms/call':>7} {'latency ms':>10} {'loop ms':>8} {'ratio':>6}")
        for milliseconds in (0, 1, 10):
            for kind, routine in CASES:
                ours, loop = [], []
                for _ in range(options.repeats):
                    ours.append(heard_after(kind, milliseconds, routine, library))
                    baseline = "loop" if routine in ("precise", "fixed") else "points_loop"
                    loop.append(heard_after(kind, milliseconds, baseline, library))
                o, b = statistics.median(ours), statistics.median(loop)
                print(f"{kind:<11} {routine:<8} {milliseconds:>7} {o * 1e3:>10.1f} {b * 1e3:>8.1f} {o / b:>6.2f}", flush=True)


if __name__ == "__main__":
    main()
