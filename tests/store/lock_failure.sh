#!/bin/sh
# Where no folder lock can be had at all (here flock is made to fail with
# ENOLCK), nothing is played or written: the script run and the import both
# end with a non-zero status and say why. A lock name that is a folder or a
# dangling link is damage: put aside, and the game plays and saves.
set -u
urno="$1"
save="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'start\nframes 24\n' > "$tmp/play.txt"
printf '{"money": 5}\n' > "$tmp/import.json"
fail() { echo "$*"; cat "$tmp/err" 2>/dev/null; exit 1; }

mkdir "$tmp/data"
strace -f -qq -o /dev/null -e trace=flock -e inject=flock:error=ENOLCK \
    "$urno" --script "$tmp/play.txt" --headless --data "$tmp/data" > /dev/null 2> "$tmp/err"
status=$?
[ "$status" -ne 0 ] || fail "the script ran without a lock"
grep -q "cannot lock the save folder" "$tmp/err" || fail "no reason given:"
left=$(ls -A "$tmp/data")
[ "$left" = "urno.lock" ] || fail "the folder holds: $left"

strace -f -qq -o /dev/null -e trace=flock -e inject=flock:error=ENOLCK \
    "$save" --data "$tmp/data" import urno "$tmp/import.json" 2> "$tmp/err"
status=$?
[ "$status" -ne 0 ] || fail "the import ran without a lock"
grep -q "cannot lock the save folder" "$tmp/err" || fail "no reason given:"
[ ! -e "$tmp/data/urno_reserve1" ] || fail "the import wrote a reserve"

for damage in folder link; do
    rm -rf "$tmp/data" && mkdir "$tmp/data"
    if [ "$damage" = folder ]; then mkdir "$tmp/data/urno.lock"; else ln -s "$tmp/nowhere" "$tmp/data/urno.lock"; fi
    "$urno" --script "$tmp/play.txt" --headless --data "$tmp/data" > /dev/null 2> "$tmp/err" || fail "$damage: no start"
    [ -f "$tmp/data/urno.lock" ] && [ ! -L "$tmp/data/urno.lock" ] || fail "$damage: no fresh lock file"
    [ -e "$tmp/data/urno.lock.corrupt" ] || [ -L "$tmp/data/urno.lock.corrupt" ] || fail "$damage: not put aside"
    [ -e "$tmp/data/urno_prim" ] || fail "$damage: nothing saved"
    "$save" --data "$tmp/data" import urno "$tmp/import.json" 2> "$tmp/err" || fail "$damage: import refused"
done
echo "no lock: refused and nothing written; damaged lock names put aside"
