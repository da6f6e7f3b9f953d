"""Every entry called with generated arguments of every kind returns what it documents or
raises a documented exception with its documented message; fuzz_cases.judge says what that is."""

import pytest
from hypothesis import HealthCheck, given, settings

import fuzz_cases

pytestmark = pytest.mark.slow  # fuzzing


@pytest.mark.parametrize("entry", fuzz_cases.ENTRIES)
# The health checks judge the generators, not the module.
@settings(max_examples=100, deadline=None, suppress_health_check=[HealthCheck.too_slow, HealthCheck.data_too_large])
@given(data=fuzz_cases.st.data())
def test_every_outcome_is_documented(entry, data):
    call = data.draw(fuzz_cases.calls(entry), label="call")
    assert fuzz_cases.judge(call, call.run()) == []
