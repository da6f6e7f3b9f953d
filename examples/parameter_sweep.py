"""A parameter sweep on every core
===============================

A parameter sweep on every core: the integral of 1 / (1 + p x^2) over [0, 1] for a thousand
values of p from 0.01 to 1000, each by orvane.precise.integral, in a pool of processes.

    python examples/parameter_sweep.py [count]

`sweep` sees nothing but the `concurrent.futures.Executor` interface, so the same code runs
on a cluster through any executor that offers it. With Dask, for instance:

    from dask.distributed import Client
    sweep(parameters, Client("scheduler-host:8786").get_executor())

What crosses to a worker is pickled: the integrand is a module-level function with its
parameter bound by `functools.partial` (a lambda would not pickle), and each result comes
back as an `orvane.precise.Estimate`, which pickles.
"""

import math
import os
import sys
import time
from concurrent.futures import Executor, ProcessPoolExecutor
from functools import partial

import orvane.precise


def integrand(p: float, x: float) -> float:
    return 1.0 / (1.0 + p * x * x)


def exact(p: float) -> float:
    return math.atan(math.sqrt(p)) / math.sqrt(p)


def integral(p: float) -> orvane.precise.Estimate:
    return orvane.precise.integral(partial(integrand, p), 0.0, 1.0)


def sweep(parameters: list[float], executor: Executor, chunk: int = 1) -> list[orvane.precise.Estimate]:
    return list(executor.map(integral, parameters, chunksize=chunk))


def main() -> None:
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    parameters = [10.0 ** (-2 + 5 * i / max(1, count - 1)) for i in range(count)]
    workers = os.cpu_count() or 1
    start = time.perf_counter()
    with ProcessPoolExecutor(workers) as executor:
        # Several integrals per task, so that shipping work costs little beside doing it.
        results = sweep(parameters, executor, chunk=max(1, count // (8 * workers)))
    seconds = time.perf_counter() - start

    print(f"{count} integrals on {workers} processes in {seconds:.2f} s")
    print(f"  {'p':>10} {'integral':>22} {'estimated error':>16} {'actual error':>13}")
    for p, result in list(zip(parameters, results))[:: max(1, count // 5)]:
        print(f"  {p:>10.4g} {result.value:>22.17g} {result.error:>16.1e} {abs(result.value - exact(p)):>13.1e}")
    worst = max(abs(r.value - exact(p)) for p, r in zip(parameters, results))
    evaluations = sum(r.evaluations for r in results)
    print(f"largest actual error {worst:.1e}; {evaluations} evaluations in all")


if __name__ == "__main__":
    main()
