#!/bin/sh
# The README's way to move a save works on a save the game wrote: after the
# scenario example has played on one folder, `urno-save export urno` there
# and `urno-save import urno` into an empty folder make the next start on it
# show the same gold as a second launch on the first. The saves the pictures
# under docs/screens start from import too.
#   readme-save-example.sh URNO URNO_SAVE REPO
set -eu
urno=$1 save=$2 repo=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
for line in 'urno-save export urno > my-save.json' 'urno-save import urno my-save.json'; do
  grep -q "^    $line " "$repo/README.md" || { echo "the README no longer says: $line" >&2; exit 1; }
done
awk '/^This example plays the opening/ { on = 1; next }
     on && /^    / { print substr($0, 5); seen = 1; next }
     on && seen && /^[^ ]/ { exit }' "$repo/README.md" > "$work/example.txt"
cd "$work"
money() {
  "$urno" --script example.txt --headless --data "$1" --setting domain=127.0.0.1:9 --setting push_domain=127.0.0.1:9 |
    sed -n 's/.*"path":"@scene.info_bar._in.money_text".*"text":"\([^"]*\)".*/\1/p'
}
mkdir here there
money here > /dev/null
"$save" export urno --data here > my-save.json
"$save" import urno my-save.json --data there
want=$(money here)
got=$(money there)
[ -n "$want" ] && [ "$got" = "$want" ] || { echo "after the import the game shows \"$got\", a second launch \"$want\"" >&2; exit 1; }
for f in "$repo"/docs/screens/*.save.json; do
  mkdir fresh
  "$save" import urno "$f" --data fresh || { echo "$f does not import" >&2; exit 1; }
  rm -rf fresh
done
echo "an exported save imports and shows $got"
