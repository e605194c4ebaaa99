#!/bin/sh
# The scenario example in the README does what the README says: run twice on
# the same data folder (a first and a second launch), it prints the gold it
# shows both times.
#   readme-example.sh URNO README.md
set -eu
urno=$1 readme=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
# The indented block after "This example plays the opening", up to the next
# line of prose.
awk '/^This example plays the opening/ { on = 1; next }
     on && /^    / { print substr($0, 5); seen = 1; next }
     on && seen && /^[^ ]/ { exit }' "$readme" > "$work/example.txt"
grep -q '^print @scene.info_bar._in.money_text$' "$work/example.txt" || { echo "no example found in $readme" >&2; exit 1; }
want=$(sed -n 's/^It prints `.*"text":"\([^"]*\)".*/\1/p' "$readme")
[ -n "$want" ] || { echo "the README does not say what the example prints" >&2; exit 1; }
cd "$work"
mkdir data
for run in first second; do
  "$urno" --script example.txt --headless --data data --setting domain=127.0.0.1:9 --setting push_domain=127.0.0.1:9 > out.txt
  got=$(sed -n 's/.*"path":"@scene.info_bar._in.money_text".*"text":"\([^"]*\)".*/\1/p' out.txt)
  [ "$got" = "$want" ] || { echo "$run launch printed \"$got\", the README says \"$want\"" >&2; cat out.txt >&2; exit 1; }
  [ -s shot.png ] || { echo "$run launch drew no shot.png" >&2; exit 1; }
  rm shot.png
done
echo "both launches print $want"
