"""Peak memory of one call, against the size of the data the routine keeps.

memray records every allocation made during one call, native (malloc and its
kin, which C++ ``new`` and pybind11 use) and Python's own (objects and
buffers): the peak is the highest total held at once, less that of an empty
statement run the same way. The data kept is what the algorithm must hold: two
Romberg rows of at most 21 doubles, the coefficient vector of taylor, the
stack-held samples of a limit walk (no heap at all), plus the result object
the call returns. The note counts the native allocations of the call.
"""

import math
import sys
import tempfile
from pathlib import Path

import memray

import orvane
from measure import Contender
from report import Row, Side

GROUP = "peak memory"
NATIVE_ALLOCATORS = {"MALLOC", "CALLOC", "REALLOC", "POSIX_MEMALIGN", "ALIGNED_ALLOC",
                     "MEMALIGN", "VALLOC", "PVALLOC"}


def result_size(result):
    if isinstance(result, list):
        return sys.getsizeof(result) + sum(sys.getsizeof(v) for v in result)
    return sys.getsizeof(result)


# task: (statement, names, bytes the algorithm keeps besides its result, what they are)
CASES = {
    "integrate(sin, 0, 1, 'romberg')": (
        "integrate(f, 0.0, 1.0, 'romberg')", {"f": math.sin}, 2 * 21 * 8, "two rows of 21"),
    "integrate(sqrt, 0, 1, 'romberg'), all 21 rows": (
        "integrate(f, 0.0, 1.0, 'romberg')", {"f": math.sqrt}, 2 * 21 * 8, "two rows of 21"),
    "taylor(sin, 0, 1000)": (
        "taylor(f, 0.0, 1000)", {"f": math.sin}, 1000 * 8, "1000 coefficients"),
    "limit(sin(t)/t, 0)": (
        "limit(f, 0.0)", {"f": lambda t: math.sin(t) / t}, 0, "samples on the stack"),
}


def tracked(code, names, directory, name, **options):
    """The FileReader of one run of code under memray."""
    path = Path(directory) / name
    destination = memray.FileDestination(path, overwrite=True)
    with memray.Tracker(destination=destination, native_traces=False, **options):
        exec(code, names)
    return memray.FileReader(path)


def peak_and_allocations(stmt, names, directory):
    code = compile(stmt, "<peak>", "exec")
    empty = compile("None", "<peak>", "exec")
    exec(code, names)
    aggregated = {"trace_python_allocators": True,
                  "file_format": memray.FileFormat.AGGREGATED_ALLOCATIONS}
    peak = tracked(code, names, directory, "call.bin", **aggregated).metadata.peak_memory
    overhead = tracked(empty, names, directory, "empty.bin", **aggregated).metadata.peak_memory
    native = [
        record.size
        for record in tracked(code, names, directory, "native.bin").get_allocation_records()
        if memray.AllocatorType(record.allocator).name in NATIVE_ALLOCATORS
    ]
    return peak - overhead, native


def rows(settings):
    entries = {entry: getattr(orvane, entry) for entry in orvane.__all__}
    found = []
    with tempfile.TemporaryDirectory() as directory:
        # The first tracked run in a process also records memray's own setup.
        peak_and_allocations("None", {}, directory)
        for task, (stmt, names, kept, kept_label) in CASES.items():
            contender = Contender("one call", stmt, {**entries, **names})
            result = contender.result()
            peak, native = peak_and_allocations(stmt, dict(contender.names), directory)
            largest = max(native, default=0)
            found.append(Row(
                GROUP,
                task,
                Side("peak heap", peak, evaluations=str(contender.evaluations())),
                Side(f"{kept_label} + result", kept + result_size(result)),
                unit="B",
                note=f"{len(native)} native allocations, the largest {largest:,} B",
            ))
    return found
