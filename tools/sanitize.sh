#!/usr/bin/env bash
# The test suite against the extension built with AddressSanitizer and UndefinedBehaviorSanitizer
# (build/asan). Arguments go to pytest; after --python, to the interpreter instead
# (tools/sanitize.sh --python tools/fuzz_precise.py --calls 1000). Needs GCC, CMake, Ninja and
# what the tests need.
#
# The interpreter is not instrumented, so the sanitizer runtimes are preloaded into it; CPython
# frees little at exit on purpose, so leak detection is off; undefined behaviour stops the run.
# pytest captures at the sys level only, so that a report written to fd 2 before the process
# dies is seen.
set -euo pipefail
cd "$(dirname "$0")/.."
# Without link-time optimisation, whose links take longer than the rest of the build here.
cmake -S . -B build/asan -G Ninja -DORVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF \
  -Dpybind11_DIR="$(python3 -c 'import pybind11; print(pybind11.get_cmake_dir())')"
cmake --build build/asan
export LD_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)"
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export PYTHONPATH=build/asan:src
if [ "${1-}" = --python ]; then
  shift
  exec python3 "$@"
fi
exec python3 -m pytest --capture=sys "$@"
