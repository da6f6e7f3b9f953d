"""orvane's algorithms written in plain Python, as a user would write them inline.

Each twin evaluates f at the same points in the same order as the routine it
copies and returns the same value up to rounding (which the high-order
differences of taylor magnify), so that a comparison with it prices only what
running the algorithm in C++ saves.
"""

import math
from collections import namedtuple

QUAD_EVALUATION_BUDGET = 2_000_000

# The central difference as a statement, timed with no call around it.
FIRST_DERIVATIVE_INLINE = "(f(x + h) - f(x - h)) / (h + h)"

LimitResult = namedtuple("LimitResult", "value exists is_finite confidence")
NO_LIMIT = LimitResult(math.nan, False, False, 0.0)


def quad(f, a, b, tol=1e-08, max_depth=50):
    spent = 0

    def simpson(a, b, tol, depth):
        nonlocal spent
        fa = f(a)
        fb = f(b)
        m = (a + b) * 0.5
        fm = f(m)
        spent += 3
        whole = ((b - a) / 6.0) * ((4.0 * fm + fa) + fb)
        if depth >= max_depth:
            return whole
        left = (m + a) * 0.5
        fl = f(left)
        right = (m + b) * 0.5
        fr = f(right)
        spent += 2
        q = (b - a) / 12.0
        halves = q * ((4.0 * fl + fa) + fm) + q * ((4.0 * fr + fm) + fb)
        settled = abs(halves - whole) / 15.0 < tol
        if settled or math.isnan(whole) or math.isnan(halves) or spent >= QUAD_EVALUATION_BUDGET:
            return halves + (halves - whole) / 15.0
        return simpson(a, m, tol * 0.5, depth + 1) + simpson(m, b, tol * 0.5, depth + 1)

    if not tol > 0.0:
        raise ValueError("Tolerance must be positive")
    return simpson(a, b, tol, 0)


def romberg(f, a, b, max_iter=20, tol=1e-10):
    rows = min(max_iter, 21)
    fa = f(a)
    fb = f(b)
    h = b - a
    previous = [(h * 0.5) * (fa + fb)]
    for i in range(1, rows):
        h *= 0.5
        s = 0.0
        for k in range(1, 1 << i, 2):
            s += f(a + k * h)
        current = [0.5 * previous[0] + h * s]
        for j in range(i):
            p = 4.0 ** (j + 1)
            current.append((p * current[j] - previous[j]) / (p - 1.0))
        diagonal = current[i]
        if abs(diagonal - previous[i - 1]) < tol or math.isnan(diagonal):
            return diagonal
        previous = current
    return previous[-1]


def _aitken(v):
    a, b, c = v[-3:]
    den = a + (c - 2.0 * b)
    if abs(den) < 1e-15:
        return c
    return c - (c - b) * (c - b) / den


def _one_sided_limit(f, x, side, tol):
    v = []
    for i in range(30):
        y = f(x + side * math.ldexp(0.1, -i))
        if math.isnan(y):
            if not v and i + 1 < 30:
                continue
            break
        if math.isinf(y) and len(v) >= 3 and all(
            abs(later) > 1.1 * abs(earlier) for earlier, later in zip(v, v[1:], strict=False)
        ):
            return LimitResult(y, True, False, 0.8)
        v.append(y)
        if len(v) >= 5:
            d = abs(v[-1] - v[-2])
            if d < max(abs(v[-1]), 1.0) * tol and d < abs(v[-2] - v[-3]):
                return LimitResult(_aitken(v), True, True, 1.0)
    if len(v) < 3:
        return NO_LIMIT
    estimate = _aitken(v)
    q = tol / (abs(v[-1] - v[-2]) / max(abs(estimate), 1.0) + tol)
    return LimitResult(estimate, True, math.isfinite(estimate), min(q, 1.0))


def limit(f, x, tol=1e-10):
    """The two-sided limit; sides that diverge are not told apart from other disagreements."""
    left = _one_sided_limit(f, x, -1, tol)
    right = _one_sided_limit(f, x, +1, tol)
    if not (left.exists and right.exists):
        return NO_LIMIT
    gap = abs(left.value - right.value) / max(abs(left.value), abs(right.value), 1.0)
    if not gap <= 1000.0 * tol:
        return NO_LIMIT
    return LimitResult(
        (left.value + right.value) * 0.5,
        True,
        left.is_finite and right.is_finite,
        min(left.confidence, right.confidence),
    )


def nth_derivative(f, x, n, h=0.001):
    if n == 0:
        return f(x)
    wide_step = 2.0 ** ((n - 1) / 2.0) * h
    total = 0.0
    for i in range(n + 1):
        total += (-1) ** i * math.comb(n, i) * f(x + (n / 2.0 - i) * wide_step)
    return total / wide_step**n


def taylor(f, a, n=10, h=0.001):
    coefficients = [f(a)]
    for k in range(1, n):
        coefficients.append(nth_derivative(f, a, k, h) / math.factorial(k))
    return coefficients
