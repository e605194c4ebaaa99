#!/bin/sh
# Installs what is missing, builds the game and starts it. It builds
# everything the README's later commands use as well: `cmake --install`
# (the game, urno-save, the library with its icons and pages), the stand-in
# server and the scenario checker.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target urno urno-save urno-standin urno-scenario-check
exec build/release/app/urno "$@"
