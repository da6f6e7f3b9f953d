"""The module refuses interpreters other than 3.11, judged by the version text the interpreter reports.

Each case imports the built module in a subprocess whose Py_GetVersion is replaced by a
preloaded shared object that answers the text under test.
"""

import os
import shutil
import subprocess
import sys

import pytest

import _orvane_core

SHIM = """
#include <stdlib.h>
const char *Py_GetVersion(void) { return getenv("ORVANE_FAKE_PYTHON_VERSION"); }
"""

pytestmark = [
    pytest.mark.slow,
    pytest.mark.skipif(not shutil.which("cc"), reason="needs a C compiler"),
]


@pytest.fixture(scope="module")
def shim(tmp_path_factory):
    directory = tmp_path_factory.mktemp("version")
    (directory / "version.c").write_text(SHIM)
    library = directory / "version.so"
    subprocess.run(["cc", "-shared", "-fPIC", "-o", library, directory / "version.c"], check=True)
    # An interpreter that carries libpython inside its executable (as some distributions build it) answers with its own Py_GetVersion before any preload.
    probe = "import ctypes; f = ctypes.pythonapi.Py_GetVersion; f.restype = ctypes.c_char_p; print(f().decode(), end='')"
    if run_with_version(library, "probe", probe) != "probe":
        pytest.skip("this interpreter's Py_GetVersion cannot be replaced by a preloaded library")
    return library


def run_with_version(shim, version, code):
    # Appended, so that a sanitizer runtime preloaded for the whole suite still comes first.
    preload = " ".join(filter(None, [os.environ.get("LD_PRELOAD"), str(shim)]))
    environment = dict(os.environ, LD_PRELOAD=preload, ORVANE_FAKE_PYTHON_VERSION=version)
    result = subprocess.run([sys.executable, "-c", code], env=environment, capture_output=True, text=True, check=True)
    return result.stdout


def import_with_version(shim, version):
    module_directory = os.path.dirname(_orvane_core.__file__)
    code = (
        f"import sys; sys.path.insert(0, {module_directory!r})\n"
        "try:\n    import _orvane_core\nexcept ImportError as error:\n    print(error, end='')\n"
        "else:\n    print('imported', _orvane_core.__version__, end='')\n"
    )
    return run_with_version(shim, version, code)


@pytest.mark.parametrize("version", ["3.11.4 (main, Jun  6 2023) [GCC 12.2.0]", "3.11", "3.11.0rc1", "3.11+"])
def test_accepted_versions(shim, version):
    assert import_with_version(shim, version) == "imported 1.0.0"


@pytest.mark.parametrize("version", ["3.110", "3.1", "3.12.0", "2.7.18", "3.11" + "0" * 3])
def test_refused_versions(shim, version):
    assert import_with_version(shim, version) == (
        "Python version mismatch: module was compiled for Python 3.11, "
        f"but the interpreter version is incompatible: {version}."
    )
