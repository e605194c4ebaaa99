#!/bin/sh
# A second start on a save folder that a running game holds (its lock, held
# here by flock) is refused: a message on standard error, exit status 1, and
# nothing written to the folder.
set -u
urno="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/data"
printf 'start\nframes 24\n' > "$tmp/play.txt"
flock -n "$tmp/data/urno.lock" "$urno" --script "$tmp/play.txt" --headless --data "$tmp/data" 2> "$tmp/err"
status=$?
[ "$status" -eq 1 ] || { echo "exit status $status, not 1"; cat "$tmp/err"; exit 1; }
grep -q "urno is already running" "$tmp/err" || { echo "no message:"; cat "$tmp/err"; exit 1; }
left=$(ls -A "$tmp/data")
[ "$left" = "urno.lock" ] || { echo "the folder holds: $left"; exit 1; }
# Once the first game has gone, the folder is free again.
"$urno" --script "$tmp/play.txt" --headless --data "$tmp/data" 2> "$tmp/err" || { cat "$tmp/err"; exit 1; }
[ -e "$tmp/data/urno_prim" ] || { echo "the free folder was not saved to"; exit 1; }
echo "second start refused, first start after it saved"
