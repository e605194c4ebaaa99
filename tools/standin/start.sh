#!/bin/sh
# Starts the stand-in server in the background on a free port of 127.0.0.1
# and waits until it listens:
#   start.sh STANDIN WORKDIR LIFETIME [FLAG...]
# Prints "PID PORT" on one line; the caller stops it with kill PID (it also
# stops by itself after LIFETIME seconds). WORKDIR, which the caller makes and
# removes, receives the port file.
set -eu
standin=$1 work=$2 lifetime=$3
shift 3
"$standin" --port 0 --port-file "$work/port" --lifetime "$lifetime" "$@" >/dev/null 2>&1 &
pid=$!
i=0
while [ ! -s "$work/port" ] && [ $i -lt 200 ]; do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
  i=$((i + 1))
done
if [ ! -s "$work/port" ]; then
  kill "$pid" 2>/dev/null || true
  echo "start.sh: the stand-in did not start" >&2
  exit 1
fi
echo "$pid $(cat "$work/port")"
