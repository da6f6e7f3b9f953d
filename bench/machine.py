"""What the figures were measured on: hardware, interpreter, build and peer versions."""

import os
import platform
import re
from importlib import metadata
from pathlib import Path

import _orvane_core

PEERS = ("numpy", "scipy", "mpmath", "numdifftools", "memray", "pybind11")


def cpu_model():
    text = Path("/proc/cpuinfo").read_text()
    found = re.search(r"^model name\s*:\s*(.+)$", text, re.MULTILINE)
    return found.group(1) if found else platform.processor() or "unknown"


def build_type():
    """The CMake build type of the imported _orvane_core.

    A build tree keeps it in CMakeCache.txt beside the module; an installed
    wheel was built with the type that pyproject.toml gives scikit-build-core.
    """
    cache = Path(_orvane_core.__file__).parent / "CMakeCache.txt"
    if cache.exists():
        found = re.search(r"^CMAKE_BUILD_TYPE:\w+=(.*)$", cache.read_text(), re.MULTILINE)
        return found.group(1) if found and found.group(1) else "Release"
    return "Release"


def build_location():
    cache = Path(_orvane_core.__file__).parent / "CMakeCache.txt"
    return "from a CMake build tree" if cache.exists() else "installed"


def version(package):
    try:
        return metadata.version(package)
    except metadata.PackageNotFoundError:
        return "not installed"


def description():
    """Lines of "name: value", in the order they are shown."""
    memory = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / 2**30
    load = ", ".join(f"{x:.2f}" for x in os.getloadavg())
    return [
        ("CPU", f"{cpu_model()}, {os.cpu_count()} cores, {memory:.0f} GiB"),
        ("system", platform.platform()),
        ("load average at start (1, 5, 15 min)", load),
        ("Python", f"{platform.python_implementation()} {platform.python_version()}"),
        ("orvane", f"{_orvane_core.__version__}, {build_type()} build, {build_location()}"),
        ("peers", ", ".join(f"{p} {version(p)}" for p in PEERS)),
    ]
