#!/usr/bin/env bash
# Builds the documentation site into build/docs/html (open build/docs/html/index.html):
# installs the package with its docs extra into .venv, then runs Sphinx, which imports the
# package for the API pages and runs every script under examples/ for the gallery. Any
# warning fails the build. Arguments go to sphinx-build (-E, for instance, rereads every page).
set -euo pipefail
cd "$(dirname "$0")/.."
python3 -m venv .venv
.venv/bin/pip install -r build-requirements.txt
.venv/bin/pip install --no-build-isolation '.[docs]'
# Pages the build generates beside the sources: made afresh, so that none outlives its source.
rm -rf docs/api/generated docs/gallery
.venv/bin/python -m sphinx --fail-on-warning --keep-going -b html "$@" docs build/docs/html
