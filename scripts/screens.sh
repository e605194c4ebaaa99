#!/bin/sh
# Regenerates the pictures in docs/screens/ from the built game, so they
# never go stale: the screen layouts drawn by the asset viewer, and the
# states a player sees, played by the scenario scripts beside them
# (docs/screens/*.scenario, each ending in `screenshot docs/screens/NAME.png`,
# started from NAME.save.json or the files in NAME.files/ when they are there).
set -eu
cd "$(dirname "$0")/.."
urno="${URNO:-build/release/app/urno}"
[ -x "$urno" ] || { echo "build the game first (scripts/play.sh or cmake --build --preset release)"; exit 1; }
out=docs/screens
mkdir -p "$out"
for sym in GameSceneMC ShopSceneMC DataSceneMC; do
  "$urno" --view "$sym" --screen 640x1136 --hide loading,culc_mc --out "$out/layout-$sym.png" || echo "no layout $sym yet"
done
"$urno" --contact-sheet "$out/contact-sheet.png"
for s in "$out"/*.scenario; do
  [ -e "$s" ] || continue
  data=$(mktemp -d)
  # A saved game beside the script starts it late in play.
  save="${s%.scenario}.save.json"
  [ -e "$save" ] && "$(dirname "$urno")/urno-save" import urno "$save" --data "$data" >/dev/null 2>&1
  # Store files beside the script (NAME.files/) are laid into the folder as they are.
  files="${s%.scenario}.files"
  [ -d "$files" ] && cp -R "$files/." "$data/"
  "$urno" --script "$s" --headless --data "$data" --setting domain=127.0.0.1:9 --setting push_domain=127.0.0.1:9 >/dev/null
  rm -rf "$data"
done
echo "docs/screens/ regenerated"
