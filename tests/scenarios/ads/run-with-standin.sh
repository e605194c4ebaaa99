#!/bin/sh
# Plays one ads scenario against its own stand-in server:
#   run-with-standin.sh STANDIN CHECK URNO NAME.scenario
# The stand-in starts on a free port of 127.0.0.1 with the flags of the
# script's "# standin:" line; @STANDIN@ in the script becomes its host:port;
# then urno-scenario-check plays the script and compares NAME.expect.
set -eu
standin=$1 check=$2 urno=$3 script=$4
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
flags=$(sed -n 's/^# standin: //p' "$script")
eval "set -- $flags"
started=$(sh "$(dirname "$0")/../../../tools/standin/start.sh" "$standin" "$work" 300 "$@")
pid=${started% *} port=${started#* }
name=$(basename "$script" .scenario)
dir=$(dirname "$script")
sed "s/@STANDIN@/127.0.0.1:$port/g" "$script" > "$work/$name.txt"
cp "$dir/$name.expect" "$work/$name.expect"
[ ! -f "$dir/$name.save.json" ] || cp "$dir/$name.save.json" "$work/$name.save.json"
"$check" "$urno" "$work/$name.txt"
