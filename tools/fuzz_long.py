"""The long fuzz run, not part of CI.

    python tools/fuzz_long.py [--calls 1000000] [--leak-calls 100000] [--seed 0]

Part one draws ``--calls`` calls from the generators of tests/fuzz_cases.py in a child
process and judges each outcome as tests/test_fuzz.py does. The child names every call
before making it, so when a call kills it the parent reports that call (Python source that
makes it again after ``from fuzz_cases import *``) with the signal, and starts a new child
for the calls that remain.

Part two runs every path of every entry of tests/call_paths.py ``--leak-calls`` times in a
child and reports, per path, how the reference counts of the callable and of the argument
objects, the memory tracemalloc traces and the resident set size moved.

It needs what the tests need (``pip install '.[test]'``) and the module on the path.
"""

from __future__ import annotations

import argparse
import collections
import gc
import importlib
import json
import os
import subprocess
import sys
import time
import tracemalloc
import warnings
from pathlib import Path
from types import ModuleType
from typing import IO, Any

TESTS = Path(__file__).resolve().parent.parent / "tests"
# Hypothesis keeps what it drew until its run ends, so runs are kept short.
BATCH = 1000
CRASHES_BEFORE_GIVING_UP = 20


def tests_module(name: str) -> ModuleType:
    sys.path.insert(0, str(TESTS))
    return importlib.import_module(name)


def resident_bytes() -> int:
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def emit(kind: str, text: str) -> None:
    sys.stdout.write(f"{kind} {text}\n")
    sys.stdout.flush()


# --- children --------------------------------------------------------------------------------


def fuzz_child(calls: int, seed: int) -> None:
    from hypothesis import HealthCheck, Phase, given, settings
    from hypothesis import seed as fixed_seed
    from hypothesis import strategies as st

    # Generated values overflow NumPy casts on purpose.
    warnings.simplefilter("ignore")
    cases = tests_module("fuzz_cases")
    any_call = st.one_of([cases.calls(entry) for entry in cases.ENTRIES])
    outcomes: collections.Counter[str] = collections.Counter()
    made = 0
    rss_first_batch = 0

    def one(call: Any) -> None:
        nonlocal made
        emit("call", repr(call))
        kind, got = outcome = call.run()
        made += 1
        own = kind == "raised" and any(fn.ended is not None and fn.ended[1] is got for fn in call.functions())
        outcomes[f"{'the function raised' if own else kind} {type(got).__name__}"] += 1
        problems = cases.judge(call, outcome)
        if problems:
            emit("problem", json.dumps([repr(call), problems]))

    while made < calls:
        before = made
        batch = settings(
            max_examples=min(BATCH, calls - made),
            database=None,
            deadline=None,
            phases=[Phase.generate],
            suppress_health_check=list(HealthCheck),
        )(fixed_seed(seed + made)(given(any_call)(one)))
        batch()
        if made == before:
            break
        if not rss_first_batch:
            gc.collect()
            rss_first_batch = resident_bytes()
    gc.collect()
    summary = {
        "calls": made,
        "outcomes": dict(outcomes),
        "rss_first_batch": rss_first_batch,
        "rss_end": resident_bytes(),
    }
    emit("summary", json.dumps(summary))


def leak_child(calls: int) -> None:
    paths = tests_module("call_paths")
    tracemalloc.start()
    for entry in paths.CALLS:
        for path, function, call, error in paths.paths(entry):
            emit("call", f"{entry} {path}")
            a = paths.arguments()
            watched = [function, *paths.held(a)]

            def run(times: int) -> None:
                for _ in range(times):
                    try:
                        call(function, a)
                    except Exception as caught:
                        if type(caught) is not error:
                            raise

            run(1000)
            gc.collect()
            references = [sys.getrefcount(o) for o in watched]
            traced, rss = tracemalloc.get_traced_memory()[0], resident_bytes()
            started = time.perf_counter()
            run(calls)
            seconds = time.perf_counter() - started
            gc.collect()
            after = [sys.getrefcount(o) for o in watched]
            growth = [a - b for a, b in zip(after, references)]
            row = {
                "entry": entry,
                "path": path,
                "references": growth,
                "traced": tracemalloc.get_traced_memory()[0] - traced,
                "rss": resident_bytes() - rss,
                "seconds": seconds,
            }
            emit("leak", json.dumps(row))
    emit("summary", json.dumps({"peak_traced": tracemalloc.get_traced_memory()[1], "rss_end": resident_bytes()}))


# --- parent ----------------------------------------------------------------------------------


class Child:
    """Runs this script as a child and reads its lines until it ends."""

    def __init__(self, arguments: list[str]) -> None:
        self.process = subprocess.Popen(
            [sys.executable, __file__, *arguments], stdout=subprocess.PIPE, text=True, bufsize=1
        )
        self.last_call = ""
        self.calls = 0
        self.problems: list[Any] = []
        self.leaks: list[dict[str, Any]] = []
        self.summary: dict[str, Any] | None = None

    def read(self) -> int:
        out: IO[str] | None = self.process.stdout
        assert out is not None
        for line in out:
            kind, _, text = line.rstrip("\n").partition(" ")
            if kind == "call":
                self.last_call = text
                self.calls += 1
                if self.calls % 100_000 == 0:
                    print(f"  {self.calls} calls", flush=True)
            elif kind == "problem":
                self.problems.append(json.loads(text))
            elif kind == "leak":
                self.leaks.append(json.loads(text))
            elif kind == "summary":
                self.summary = json.loads(text)
        return self.process.wait()


def megabytes(n: int, sign: str = "") -> str:
    return f"{n / 2**20:{sign}.1f} MB"


def fuzz(calls: int, seed: int) -> bool:
    print(f"Fuzz: {calls} calls from tests/fuzz_cases.py, seed {seed}")
    outcomes: collections.Counter[str] = collections.Counter()
    crashes: list[tuple[int, str]] = []
    problems: list[Any] = []
    made = 0
    started = time.perf_counter()
    while made < calls and len(crashes) < CRASHES_BEFORE_GIVING_UP:
        child = Child(["--child", "fuzz", "--calls", str(calls - made), "--seed", str(seed + made)])
        status = child.read()
        problems += child.problems
        if child.summary is not None and status == 0:
            made += child.summary["calls"]
            outcomes.update(child.summary["outcomes"])
            first, end = child.summary["rss_first_batch"], child.summary["rss_end"]
            print(f"  resident set after the first {BATCH} calls {megabytes(first)}, then {megabytes(end - first, '+')}")
            break
        crashes.append((status, child.last_call))
        made += child.calls
        print(f"  CRASH (exit status {status}) during: {child.last_call}")
    print(f"  calls made: {made} in {time.perf_counter() - started:.0f} s")
    for label, count in outcomes.most_common():
        print(f"  {count:9d}  {label}")
    print(f"  crashes: {len(crashes)}; outcomes outside the documentation: {len(problems)}")
    for call, complaint in problems[:20]:
        print(f"    {call}\n      {complaint}")
    return not crashes and not problems


def leaks(calls: int) -> bool:
    print(f"Leaks: {calls} calls per path, after 1000 to warm up")
    child = Child(["--child", "leaks", "--calls", str(calls)])
    status = child.read()
    print(f"  {'entry':24s} {'path':13s} {'references':>16s} {'traced':>12s} {'resident':>12s} {'µs/call':>8s}")
    clean = status == 0 and child.summary is not None
    for row in child.leaks:
        moved = any(row["references"])
        clean = clean and not moved
        print(
            f"  {row['entry']:24s} {row['path']:13s} {str(row['references']):>16s} {row['traced']:>+12d} "
            f"{row['rss']:>+12d} {row['seconds'] / calls * 1e6:8.1f}{'  <- references moved' if moved else ''}"
        )
    if status != 0:
        print(f"  CRASH (exit status {status}) during: {child.last_call}")
    if child.summary is not None:
        print(f"  peak traced memory {megabytes(child.summary['peak_traced'])}, "
              f"resident set at the end {megabytes(child.summary['rss_end'])}")
    return clean


def main() -> int:
    parser = argparse.ArgumentParser(description="The long fuzz run: calls from tests/fuzz_cases.py, then leak loops.")
    parser.add_argument("--calls", type=int, default=10**6)
    parser.add_argument("--leak-calls", type=int, default=10**5)
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--child", choices=["fuzz", "leaks"], help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    if arguments.child == "fuzz":
        fuzz_child(arguments.calls, arguments.seed)
        return 0
    if arguments.child == "leaks":
        leak_child(arguments.calls)
        return 0
    fuzz_clean = fuzz(arguments.calls, arguments.seed)
    leaks_clean = leaks(arguments.leak_calls)
    return 0 if fuzz_clean and leaks_clean else 1


if __name__ == "__main__":
    sys.exit(main())
