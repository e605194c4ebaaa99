#!/bin/sh
# Installs what is missing, builds everything with the address and
# undefined-behaviour sanitizers and runs every test: unit tests, scenario
# scripts, the fuzz corpus replay. Headless: no display, no sound device.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
# The code as .clang-format writes it (scripts/format.sh formats it so).
scripts/format.sh --check
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# JOBS sets how many compile and test jobs run at once (default: every core).
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs"
# clang, warnings as errors too: it reports what GCC lets pass. Built only.
cmake --preset clang >/dev/null
cmake --build --preset clang -j "$jobs"
# The browser build: the scenario scripts under node, then the page in
# headless chromium (installed here when missing; skipped, saying so, where
# it cannot be had).
URNO_NATIVE_BUILD="$(pwd)/build/test" JOBS="$jobs" scripts/web.sh test
