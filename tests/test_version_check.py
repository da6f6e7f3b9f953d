"""The module refuses interpreters other than 3.11, judged by the version text the interpreter reports.

Each case imports the built module in a subprocess whose Py_GetVersion is replaced by a
preloaded shared object that answers the text under test.
"""

import os
import shutil
import subprocess
import sys
import sysconfig

import pytest

import _orvane_core

SHIM = """
#include <stdlib.h>
const char *Py_GetVersion(void) { return getenv("ORVANE_FAKE_PYTHON_VERSION"); }
"""

pytestmark = [
    pytest.mark.slow,
    pytest.mark.skipif(
        not sysconfig.get_config_var("Py_ENABLE_SHARED") or not shutil.which("cc"),
        reason="needs an interpreter linked to a shared libpython and a C compiler",
    ),
]


@pytest.fixture(scope="module")
def shim(tmp_path_factory):
    directory = tmp_path_factory.mktemp("version")
    (directory / "version.c").write_text(SHIM)
    library = directory / "version.so"
    subprocess.run(["cc", "-shared", "-fPIC", "-o", library, directory / "version.c"], check=True)
    return library


def import_with_version(shim, version):
    # Appended, so that a sanitizer runtime preloaded for the whole suite still comes first.
    preload = " ".join(filter(None, [os.environ.get("LD_PRELOAD"), str(shim)]))
    environment = dict(os.environ, LD_PRELOAD=preload, ORVANE_FAKE_PYTHON_VERSION=version)
    module_directory = os.path.dirname(_orvane_core.__file__)
    code = (
        f"import sys; sys.path.insert(0, {module_directory!r})\n"
        "try:\n    import _orvane_core\nexcept ImportError as error:\n    print(error, end='')\n"
        "else:\n    print('imported', _orvane_core.__version__, end='')\n"
    )
    result = subprocess.run([sys.executable, "-c", code], env=environment, capture_output=True, text=True, check=True)
    return result.stdout


@pytest.mark.parametrize("version", ["3.11.4 (main, Jun  6 2023) [GCC 12.2.0]", "3.11", "3.11.0rc1", "3.11+"])
def test_accepted_versions(shim, version):
    assert import_with_version(shim, version) == "imported 1.0.0"


@pytest.mark.parametrize("version", ["3.110", "3.1", "3.12.0", "2.7.18", "3.11" + "0" * 3])
def test_refused_versions(shim, version):
    assert import_with_version(shim, version) == (
        "Python version mismatch: module was compiled for Python 3.11, "
        f"but the interpreter version is incompatible: {version}."
    )
