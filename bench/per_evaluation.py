"""Cost of one evaluation inside each rule, against CPython's own C loop.

For each callable f, the floor is the time per element of ``sum(map(f, xs))``
over a prepared list of floats: a C loop that calls f and adds its results,
with nothing else in the way. Each rule's time per evaluation is divided by
that floor, measured in the same run, interleaved, median of repeats.

    python bench/per_evaluation.py [--repeats 7]
"""

import argparse
import math
import statistics
import time

import orvane

N = 10**6


def five_line(x):
    y = x * x
    if y > 2.0:
        y -= 1.0
    z = y + 0.5 * x
    return z - 0.25


CALLABLES = {
    "math.sin": math.sin,
    "lambda x: x * x": lambda x: x * x,
    "five-line def": five_line,
}

# Each rule runs about a million evaluations; quad and romberg are given a
# tolerance they cannot meet, so they spend their whole budget (except on
# integrands that Simpson's rule integrates exactly).
RULES = {
    "trapezoidal": lambda f: orvane.trapezoidal(f, 0.0, 1.0, N),
    "simpson": lambda f: orvane.simpson(f, 0.0, 1.0, N),
    "simpson38": lambda f: orvane.integrate(f, 0.0, 1.0, "simpson38", N),
    "gauss_legendre": lambda f: orvane.gauss_legendre(f, 0.0, 1.0, N // 5),
    "romberg": lambda f: orvane.romberg(f, 0.0, 1.0, 21, 0.0),
    "quad": lambda f: orvane.quad(f, 0.0, 1.0, 1e-300),
}


def evaluations(rule, f):
    count = 0

    def counting(x):
        nonlocal count
        count += 1
        return f(x)

    rule(counting)
    return count


def per_call(run, count):
    start = time.perf_counter()
    run()
    return (time.perf_counter() - start) / count


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeats", type=int, default=7)
    args = parser.parse_args()

    xs = [i / N for i in range(N + 1)]
    print(f"{'callable':<18}{'rule':<16}{'ns/eval':>9}{'floor ns':>10}{'ratio':>8}")
    for name, f in CALLABLES.items():
        counts = {rule: evaluations(run, f) for rule, run in RULES.items()}
        floors = {rule: [] for rule in RULES}
        times = {rule: [] for rule in RULES}
        for _ in range(args.repeats):
            for rule, run in RULES.items():
                floors[rule].append(per_call(lambda: sum(map(f, xs)), len(xs)))
                times[rule].append(per_call(lambda: run(f), counts[rule]))
        for rule in RULES:
            if counts[rule] < N // 10:
                print(f"{name:<18}{rule:<16}  exact after {counts[rule]} evaluations, not timed")
                continue
            floor = statistics.median(floors[rule])
            cost = statistics.median(times[rule])
            print(f"{name:<18}{rule:<16}{cost * 1e9:>9.1f}{floor * 1e9:>10.1f}{cost / floor:>8.3f}")


if __name__ == "__main__":
    main()
