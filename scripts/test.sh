#!/bin/sh
# Installs what is missing, builds everything and runs every test: the
# sanitizer build first, then the release build's tests and a short
# benchmark smoke run. Headless: no display and no sound device needed.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
