"""A thousand calls down every path of every entry leave the reference counts of the callable
and of every argument object as they were (tools/fuzz_long.py runs 10**5 with memory figures)."""

import sys

import pytest

from call_paths import CALLS, arguments, held, paths

CASES = [(entry, *path) for entry in CALLS for path in paths(entry)]


@pytest.mark.parametrize(
    "entry, path, function, call, error", CASES, ids=[f"{case[0]}-{case[1]}" for case in CASES]
)
def test_calls_keep_reference_counts(entry, path, function, call, error):
    a = arguments()
    watched = [function, *held(a)]

    def run(times):
        for _ in range(times):
            try:
                call(function, a)
            except Exception as caught:
                assert type(caught) is error
            else:
                assert error is None

    run(10)
    before = [sys.getrefcount(o) for o in watched]
    run(1000)
    assert [sys.getrefcount(o) for o in watched] == before
