#!/bin/sh
# Regenerates the pictures in docs/screens/ from the built game, so they
# never go stale: the screen layouts drawn by the asset viewer, and the
# states a player sees, played by the scenario scripts beside them
# (docs/screens/*.scenario, each ending in `screenshot docs/screens/NAME.png`,
# started from NAME.save.json or the files in NAME.files/ when they are there).
#
#   scripts/screens.sh              every picture
#   scripts/screens.sh NAME...      only the scripts docs/screens/NAME.scenario
#
# With every picture comes docs/screens/notice.png, where the tools of
# scripts/notice-picture.sh are installed.
#
# It builds the game and urno-save first (the optimised build), unless URNO
# names a game already built (urno-save is then taken from beside it).
set -eu
cd "$(dirname "$0")/.."
if [ -z "${URNO:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target urno urno-save
fi
urno="${URNO:-build/release/app/urno}"
save="$(dirname "$urno")/urno-save"
for tool in "$urno" "$save"; do
  [ -x "$tool" ] || { echo "screens.sh: $tool is missing; build it with: cmake --build --preset release --target urno urno-save" >&2; exit 1; }
done
out=docs/screens
mkdir -p "$out"
data=""
standin=""
names=""
trap '[ -z "$standin" ] || kill "$standin" 2>/dev/null; [ -z "$data" ] || rm -rf "$data"' EXIT INT TERM
if [ $# -eq 0 ]; then
  for sym in GameSceneMC ShopSceneMC DataSceneMC; do
    "$urno" --view "$sym" --screen 640x1136 --hide loading,culc_mc --out "$out/layout-$sym.png" || echo "no layout $sym yet"
  done
  "$urno" --contact-sheet "$out/contact-sheet.png"
  set -- "$out"/*.scenario
else
  names="$*"
  set --
  for n in $names; do set -- "$@" "$out/${n%.scenario}.scenario"; done
fi
for s in "$@"; do
  [ -e "$s" ] || { echo "screens.sh: no script $s" >&2; exit 1; }
  data=$(mktemp -d)
  # A saved game beside the script starts it late in play.
  saved="${s%.scenario}.save.json"
  if [ -e "$saved" ]; then
    "$save" import urno "$saved" --data "$data" >/dev/null || { echo "screens.sh: cannot import $saved" >&2; exit 1; }
  fi
  # Store files beside the script (NAME.files/) are laid into the folder as they are.
  files="${s%.scenario}.files"
  [ -d "$files" ] && cp -R "$files/." "$data/"
  # A save beside the script as NAME.transfer.json is what a transfer service
  # of fixed answers hands out (the real one draws a new code every time).
  transfer="127.0.0.1:9" zone=""
  if [ -e "${s%.scenario}.transfer.json" ]; then
    python3 scripts/transfer-pictures.py "$data/transfer.port" & standin=$!
    while [ ! -s "$data/transfer.port" ]; do sleep 0.05; done
    transfer="127.0.0.1:$(cat "$data/transfer.port")" zone=JST-9  # its dates as a player in Japan sees them
    "$save" import urno "${s%.scenario}.transfer.json" --data "$data/other" >/dev/null 2>&1 &&
      "$save" transfer issue urno --password 2027 --data "$data/other" --setting transfer_host="$transfer" >/dev/null 2>&1 ||
      { echo "screens.sh: cannot upload ${s%.scenario}.transfer.json" >&2; exit 1; }
  fi
  env ${zone:+TZ="$zone"} "$urno" --script "$s" --headless --data "$data" --setting domain=127.0.0.1:9 --setting push_domain=127.0.0.1:9 \
    --setting transfer_host="$transfer" >/dev/null || { echo "screens.sh: $s failed" >&2; exit 1; }
  [ -z "$standin" ] || { kill "$standin"; wait "$standin" 2>/dev/null || true; standin=""; }
  rm -rf "$data"
  data=""
done
# The desktop's notice, drawn by a real notification service: only where
# its tools are installed (scripts/notice-picture.sh alone installs them).
if [ -z "$names" ] && scripts/notice-picture.sh --can; then
  URNO="$urno" scripts/notice-picture.sh "$out/notice.png" >/dev/null
fi
echo "docs/screens/ regenerated"
