#!/usr/bin/env bash
# Sets up and runs every test: the C++ library's under ctest, then the Python suite.
# GoogleTest comes from Debian's libgtest-dev, installed here with apt-get when it is missing
# (as root, or through sudo). Builds are incremental: a second run compiles only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -e /usr/include/gtest/gtest.h ] && command -v apt-get > /dev/null; then
  sudo=$([ "$(id -u)" = 0 ] || echo sudo)
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends libgtest-dev
fi
python3 -m venv .venv
.venv/bin/pip install -r build-requirements.txt
.venv/bin/pip install --no-build-isolation '.[test]'
export PATH="$PWD/.venv/bin:$PATH"
cmake -S . -B build/cpp -G Ninja -DORVANE_PYTHON=OFF -DORVANE_WERROR=ON
cmake --build build/cpp
ctest --test-dir build/cpp --output-on-failure
python -m pytest
