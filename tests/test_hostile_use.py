"""Uses that used to kill or hang the interpreter, each run in a child process of its own."""

import shutil
import subprocess
import sys
import textwrap

import pytest

pytestmark = pytest.mark.slow  # child processes and a compiled locale


def run_child(code, environment, timeout=60):
    """The child's standard output; it must end normally."""
    child = subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)], env=environment, capture_output=True, text=True, timeout=timeout
    )
    assert child.returncode == 0, child.stderr
    return child.stdout


@pytest.mark.parametrize(
    "cls, members",
    [
        ("PowerSeries", {"__init__", "coefficients", "center", "__call__", "__repr__"}),
        ("LimitResult", {"value", "exists", "is_finite", "confidence", "__repr__"}),
    ],
)
def test_foreign_self_used_to_crash_with_a_segmentation_fault(subprocess_environment, cls, members):
    # Every method and property, with None and with objects of other types as self.
    out = run_child(
        f"""
        import _orvane_core as core
        cls = core.{cls}
        foreign = [None, 1.5, core.Left, core.PowerSeries([1.0], 0.0), core.limit(abs, 1.0), object()]
        members = {{name: getattr(cls, name) for name in vars(cls) if name not in ("__doc__", "__module__")}}
        for name, member in members.items():
            call = member.fget if isinstance(member, property) else member
            for self in foreign:
                if isinstance(self, cls):
                    continue
                for arguments in [(), (0.5,), ([1.0], 0.0)]:
                    try:
                        call(self, *arguments)
                    except TypeError:
                        continue
                    print(name, repr(self), arguments)
        print(sorted(members))
        """,
        subprocess_environment,
    )
    *answered, names = out.splitlines()
    assert answered == []
    assert members <= set(eval(names))


def test_pickling_used_to_abort_at_protocols_0_and_1(subprocess_environment):
    # Each object round-trips or raises TypeError, at every protocol and through copy.
    out = run_child(
        """
        import copy, pickle
        import _orvane_core as core
        objects = {"series": core.PowerSeries([1.0, 2.0], 0.5), "result": core.limit(abs, 1.0), "direction": core.Left}
        ways = {f"protocol {p}": lambda o, p=p: pickle.loads(pickle.dumps(o, p)) for p in range(pickle.HIGHEST_PROTOCOL + 1)}
        ways.update(copy=copy.copy, deepcopy=copy.deepcopy)
        for name, obj in objects.items():
            for way, round_trip in ways.items():
                try:
                    back = round_trip(obj)
                except TypeError:
                    print(name, way, "TypeError")
                else:
                    print(name, way, "same" if back is obj or repr(back) == repr(obj) else "changed")
        """,
        subprocess_environment,
    )
    outcomes = {tuple(line.rsplit(" ", 1)) for line in out.splitlines()}
    assert ("direction protocol 2", "same") in outcomes and ("direction deepcopy", "same") in outcomes
    assert all(outcome in ("same", "TypeError") for _, outcome in outcomes)
    assert ("series protocol 0", "TypeError") in outcomes and ("result protocol 1", "TypeError") in outcomes


def test_calling_the_base_class_used_to_abort(subprocess_environment):
    out = run_child(
        """
        import _orvane_core as core
        base = core.PowerSeries.__base__
        for make in (base, lambda: base.__new__(base), lambda: type("Sub", (base,), {})()):
            try:
                make()
            except TypeError as error:
                print(error)
        series = core.PowerSeries.__new__(core.PowerSeries)
        series.__init__([1.0, 2.0], 0.5)
        print(series(1.5))
        """,
        subprocess_environment,
    )
    *refusals, value = out.splitlines()
    assert len(refusals) == 3 and all(text.startswith("cannot create ") for text in refusals)
    assert value == "3.0"


@pytest.mark.parametrize("module", ["_orvane_core", "orvane"])
def test_import_in_a_sub_interpreter_used_to_hang(subprocess_environment, module):
    out = run_child(
        f"""
        import _xxsubinterpreters as interpreters
        try:
            interpreters.run_string(interpreters.create(), "import {module}")
        except interpreters.RunFailedError as error:
            print(error)
        import _orvane_core
        print(_orvane_core.trapezoidal(lambda x: 1.0, 0.0, 1.0, 1))
        """,
        subprocess_environment,
    )
    assert out.splitlines() == [
        "<class 'ImportError'>: _orvane_core cannot be imported in a sub-interpreter: "
        "its binding layer (pybind11) supports only the main interpreter",
        "1.0",
    ]


@pytest.fixture(scope="module")
def comma_locale(tmp_path_factory):
    """LOCPATH of a German locale, whose decimal separator is a comma, compiled for the test."""
    if shutil.which("localedef") is None:
        pytest.skip("needs localedef")
    directory = tmp_path_factory.mktemp("locales")
    compiled = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", directory / "de_DE.UTF-8"], capture_output=True)
    if not (directory / "de_DE.UTF-8").is_dir():
        pytest.skip(f"localedef could not compile de_DE: {compiled.stderr.decode(errors='replace')}")
    return directory


def test_text_forms_used_to_follow_the_c_locale(subprocess_environment, comma_locale):
    out = run_child(
        """
        import locale
        import _orvane_core as core
        locale.setlocale(locale.LC_ALL, "de_DE.UTF-8")
        print(locale.localeconv()["decimal_point"])
        print(repr(core.limit(lambda t: 2.5, 0.0)))
        print(repr(core.PowerSeries([1.0], 1 / 3)))
        """,
        dict(subprocess_environment, LOCPATH=str(comma_locale)),
    )
    assert out.splitlines() == [
        ",",
        "LimitResult(value=2.5, exists=True, is_finite=True, confidence=1)",
        "PowerSeries(center=0.333333, terms=1)",
    ]
