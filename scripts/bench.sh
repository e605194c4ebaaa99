#!/bin/sh
# Builds the optimised game and runs every benchmark (speed and memory
# targets live here, never in the tests).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)"
for b in build/release/bench/*/urno_bench_* build/release/bench/*/*_bench; do
  [ -x "$b" ] || continue
  echo "== $b"
  "$b" --benchmark_min_time=0.2
done
